#!/bin/sh
# Plays a gauntlet of our engine against Debian's engines under the xboard
# GUI and prints the score per opponent. Not part of CI: it takes long.
#
#   scripts/gauntlet.sh [-e xboard|uci|COMMAND] [-g GAMES] [-tc T] [-inc S]
#                       [-elo N] [-ponder] [-o DIR] [OPPONENT...]
#
# -e chooses the engine under test: "xboard" (build/x86-64/vesk, the
# default), "uci" (build/x86-64/vesk-uci under the polyglot adapter) or any
# engine command. OPPONENTs are names from the list below (default: fairymax
# phalanx gnuchess stockfish). Games default to 10 per opponent at 1 minute
# plus 0.5 s a move; stockfish is held to -elo (default 1500) through its
# UCI_LimitStrength and UCI_Elo options.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
engine=xboard games=10 tc=1:00 inc=0.5 elo=1500 ponder="" out=""
while [ $# -gt 0 ]; do
    case "$1" in
        -e) engine=$2; shift 2 ;;
        -g) games=$2; shift 2 ;;
        -tc) tc=$2; shift 2 ;;
        -inc) inc=$2; shift 2 ;;
        -elo) elo=$2; shift 2 ;;
        -ponder) ponder=-ponder; shift ;;
        -o) out=$2; shift 2 ;;
        -*) echo "gauntlet.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || set -- fairymax phalanx gnuchess stockfish

"$root/scripts/setup.sh" gauntlet || exit 1
pg=/usr/games/polyglot
case "$engine" in
    xboard) ours="$root/build/x86-64/vesk" ;;
    uci) ours="$pg -noini -ec $root/build/x86-64/vesk-uci" ;;
    *) ours=$engine ;;
esac
case "$engine" in
    xboard|uci) "$root/scripts/build.sh" x86-64 >/dev/null || exit 1 ;;
esac

[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/vesk-gauntlet.XXXXXX")
mkdir -p "$out"
status=0
for name in "$@"; do
    case "$name" in
        fairymax) them=/usr/games/fairymax ;;
        phalanx) them="/usr/games/phalanx -l-" ;;
        # Its xboard mode stalls on a pipe here; its UCI mode works.
        gnuchess) them="$pg -noini -ec \"/usr/games/gnuchess -u\"" ;;
        sjeng) them=/usr/games/sjeng ;;
        hoichess) them=/usr/games/hoichess ;;
        stockfish) them="$pg -noini -ec /usr/games/stockfish -uci UCI_LimitStrength=true -uci UCI_Elo=$elo" ;;
        toga2) them="$pg -noini -ec /usr/games/toga2" ;;
        glaurung) them="$pg -noini -ec /usr/games/glaurung" ;;
        *) echo "gauntlet.sh: unknown opponent $name" >&2; status=2; continue ;;
    esac
    line=$("$root/scripts/match.sh" -q -g "$games" -tc "$tc" -inc "$inc" $ponder -ours first \
        -o "$out/$name" "$ours" "$them")
    rc=$?
    echo "$name: $(echo "$line" | sed -n 's/.*: \([0-9]*-[0-9]*-[0-9]*\) (W-L-D.*/\1/p' | head -1) (W-L-D for vesk)"
    [ $rc -eq 0 ] || { echo "$line" | grep '^FAIL' ; status=1; }
done
echo "games, debug logs and GUI output in $out"
exit $status
