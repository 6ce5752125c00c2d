#!/bin/sh
# The xboard program under a real client: the xboard GUI in match mode plays
# a few fast games against our 32-bit build and against hoichess, one match
# with pondering on. Fails on whatever scripts/match.sh fails on.
#
#   tests/xboard_matches.sh VESK [VESK_I386]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: tests/xboard_matches.sh VESK [VESK_I386]" >&2; exit 2; }
vesk=$1 i386=${2:-}
# Not fairymax: Debian's 5.0b dies of a segmentation fault on the GUI's
# commands about half the time when address-space randomisation is on (the
# kernel's default), which would fail this test for a fault not ours.
# hoichess survives them every time.
opponent=/usr/games/hoichess
status=0

run() {
    echo "== match.sh $*"
    "$root/scripts/match.sh" "$@" || status=1
}

if [ -n "$i386" ] && [ -x "$i386" ]; then
    run -g 2 -tc 0:10 -inc 0.1 "$vesk" "$i386"
else
    echo "skipped: vesk against vesk-i386 (${i386:-the 32-bit program} is not built)"
fi
if [ -x "$opponent" ]; then
    run -g 1 -tc 0:30 -inc 0 -mps 40 "$vesk" "$opponent"
    run -g 2 -tc 0:10 -inc 0.1 -ponder "$vesk" "$opponent"
else
    echo "FAIL: $opponent is not installed (scripts/setup.sh installs it)"
    status=1
fi
exit $status
