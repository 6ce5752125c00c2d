#!/bin/sh
# Builds the optimised x86-64 programs and starts the engine.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x86-64 >/dev/null
# scripts/run.sh uci: the UCI program.
if [ "${1:-}" = uci ]; then
    exec "$root/build/x86-64/vesk-uci"
fi
if [ -x "$root/build/x86-64/vesk" ]; then
    exec "$root/build/x86-64/vesk" "$@"
fi
echo "The engine programs (vesk, vesk-uci) are not built yet: only the engine core and"
echo "the developer tool exist. The tool is at $root/build/x86-64/vesk-tool:"
echo
"$root/build/x86-64/vesk-tool" 2>&1 || true
echo
echo "Example: the moves of the initial position, counted two plies deep:"
exec "$root/build/x86-64/vesk-tool" perft 2 startpos
