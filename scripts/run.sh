#!/bin/sh
# Builds the optimised x86-64 programs and starts the xboard engine vesk on
# the terminal: type xboard commands (new, go, e2e4, quit ...).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x86-64 >/dev/null
exec "$root/build/x86-64/vesk"
