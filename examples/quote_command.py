import re
import subprocess


def for_system(command):
    """The text for os.system(), which hands it to plainsh unquoted."""
    return subprocess.list2cmdline([command])


def for_shell(command):
    """The text for shell=True and os.popen(), which put it in double quotes."""
    return re.sub(r'(\\*)("|\Z)', lambda m: m[1] * 2 + ("\\" + m[2] if m[2] else ""), command)
