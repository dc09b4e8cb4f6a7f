#!/usr/bin/env bash
# Runs one command of Debian 12's Wine 8: wine8.sh COMMAND ARGS...
# Wine 8 fails a process start now and then, when Linux has put a mapping
# of the new process where Windows keeps its shared user data (the process
# says "wine: failed to map the shared user data: c0000018" and its parent's
# CreateProcess fails with ERROR_INTERNAL_ERROR). Four loops of 3,000
# starts of plainsh and its child, side by side in 64-bit prefixes, failed
# 4 times in 24,000 starts, and none in 48,000 with the address space laid
# out without randomization, as here, which every process the command
# starts keeps. 32-bit prefixes, and Wine 10, did not fail so. Where the
# kernel refuses the setting (a container's seccomp filter), the command
# runs as it is.
if setarch -R true 2>/dev/null; then
  exec setarch -R "$@"
fi
exec "$@"
