#!/bin/sh
# plainsh's stand-in on Linux and macOS, where a command needs no pseudo
# shell: a package manager or Node.js starts it as `SHELL -c COMMAND`, and
# the system's sh runs that as it runs it when no shell is named.
exec sh "$@"
