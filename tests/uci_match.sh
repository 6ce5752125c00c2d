#!/bin/sh
# vesk-uci under a real client: the xboard GUI in match mode drives it
# through Debian's polyglot adapter against an opponent program, and
# scripts/match.sh fails on any illegal move, forfeit, time loss, crash,
# hang or game without a result. Exits 77 (skipped) when the opponent is
# not built.
#
#   tests/uci_match.sh VESK_UCI OPPONENT [match.sh options]
#
# An opponent named vesk-uci* is a UCI program and goes through polyglot
# too; any other speaks xboard itself.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: tests/uci_match.sh VESK_UCI OPPONENT [options]" >&2; exit 2; }
uci=$1 other=$2
shift 2
if [ ! -x "$other" ]; then
    echo "skipped: the opponent $other is not built"
    exit 77
fi
adapter="/usr/games/polyglot -noini -ec"
[ -x /usr/games/polyglot ] || { echo "uci_match.sh: polyglot is not installed (scripts/setup.sh installs it)" >&2; exit 2; }
case "$(basename "$other")" in
    vesk-uci*) them="$adapter $other" ;;
    *) them=$other ;;
esac
exec "$root/scripts/match.sh" "$@" -tc 0:10 -inc 0.1 "$adapter $uci" "$them"
