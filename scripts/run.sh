#!/bin/sh
# Builds the optimised x86-64 programs and starts the xboard engine vesk on
# the terminal: type xboard commands (new, go, e2e4, quit ...).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x86-64 >/dev/null
# scripts/run.sh uci: the UCI program; otherwise the xboard program.
if [ "${1:-}" = uci ]; then
    shift
    exec "$root/build/x86-64/vesk-uci" "$@"
fi
exec "$root/build/x86-64/vesk" "$@"
