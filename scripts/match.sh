#!/bin/sh
# Plays a match under the xboard GUI (match mode, no window, under Xvfb) and
# checks it: every game must end with a result, and no engine of ours may
# make an illegal move, forfeit, lose on time, crash, hang or print an
# "Illegal move" or "Error" line.
#
#   scripts/match.sh [options] FIRST SECOND
#
# FIRST and SECOND are engine commands as xboard takes them ("vesk",
# "polyglot -noini -ec vesk-uci", "/usr/games/fairymax"). Options:
#   -g N        games (default 2; colours alternate)
#   -tc T       time control as xboard's -tc (default 0:10, minutes:seconds)
#   -inc S      increment in seconds (default 0.1; 0 for none)
#   -mps N      moves per session (classical control; default none)
#   -ponder     pondering on for both engines
#   -ours LIST  which engines are ours: first, second or both (default: each
#               whose command names vesk)
#   -o DIR      keep games.pgn and debug.log in DIR (default: a temporary folder)
#   -q          print only the score line and failures
# Prints "score FIRST-SECOND: W-L-D" (from FIRST's side) and exits 0 when the
# match passed every check, 1 otherwise.
set -u

games=2 tc=0:10 inc=0.1 mps="" ponder="" ours="" out="" quiet=""
while [ $# -gt 2 ]; do
    case "$1" in
        -g) games=$2; shift 2 ;;
        -tc) tc=$2; shift 2 ;;
        -inc) inc=$2; shift 2 ;;
        -mps) mps=$2; shift 2 ;;
        -ponder) ponder=1; shift ;;
        -ours) ours=$2; shift 2 ;;
        -o) out=$2; shift 2 ;;
        -q) quiet=1; shift ;;
        *) echo "match.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ $# -eq 2 ] || { echo "usage: scripts/match.sh [options] FIRST SECOND" >&2; exit 2; }
first=$1 second=$2

xboard=/usr/games/xboard
[ -x "$xboard" ] || { echo "match.sh: $xboard is not installed (scripts/setup.sh installs it)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "match.sh: xvfb-run is not installed" >&2; exit 2; }

if [ -z "$ours" ]; then
    case "$first" in *vesk*) ours="first" ;; esac
    case "$second" in *vesk*) ours="$ours second" ;; esac
fi
[ "$ours" = both ] && ours="first second"

if [ -z "$out" ]; then
    out=$(mktemp -d "${TMPDIR:-/tmp}/vesk-match.XXXXXX")
    cleanup=1
else
    mkdir -p "$out"
    cleanup=""
fi
out=$(cd "$out" && pwd)
rm -f "$out/games.pgn" "$out/debug.log"
# The engines run in their own folders: they write snapshot files there.
mkdir -p "$out/first" "$out/second"

# A bound on the whole match: every game at most twice both clocks plus a
# generous margin for start-up and adjudication, so a hang fails the test.
secs=$(echo "$tc" | awk -F: '{ if (NF == 2) print $1 * 60 + $2; else print $1 * 60 }')
# A classical control (-mps) gives the clocks again each session: count three.
[ -n "$mps" ] && secs=$((secs * 3))
limit=$(awk -v g="$games" -v s="$secs" -v i="$inc" 'BEGIN { if (i < 0) i = 0; printf "%d", g * (4 * s + 400 * i + 60) + 60 }')
# xboard plays moves per session only without an increment, which it writes -1.
xinc=$inc
[ -n "$mps" ] && [ "$inc" = 0 ] && xinc=-1

set -- -noGUI -fcp "$first" -fd "$out/first" -scp "$second" -sd "$out/second" \
    -mg "$games" -tc "$tc" -inc "$xinc" -sgf "$out/games.pgn" \
    -debugMode true -nameOfDebugFile "$out/debug.log" \
    -xexit -saveSettingsOnExit false -autoCallFlag true -testClaims true
[ -n "$mps" ] && set -- "$@" -mps "$mps"
if [ -n "$ponder" ]; then set -- "$@" -ponder; else set -- "$@" -xponder; fi

start=$(date +%s)
timeout -k 10 "$limit" xvfb-run -a "$xboard" "$@" >"$out/xboard.out" 2>&1
rc=$?
elapsed=$(( $(date +%s) - start ))

fail=""
note() { fail="$fail$1
"; }
[ $rc -eq 124 ] || [ $rc -eq 137 ] && note "match did not finish within ${limit}s (hang)"
[ -s "$out/games.pgn" ] || note "no games were saved"

if [ -s "$out/games.pgn" ]; then
    played=$(grep -c '^\[Result ' "$out/games.pgn")
    [ "$played" -eq "$games" ] || note "$played of $games games were saved"
    unfinished=$(grep -c '^\[Result "\*"\]' "$out/games.pgn")
    [ "$unfinished" -eq 0 ] || note "$unfinished games without a result"
    # What the GUI wrote about how each game ended, with the side it names.
    awk '
        /^\[White "/ { w = substr($0, 9, length($0) - 10) }
        /^\[Black "/ { b = substr($0, 9, length($0) - 10) }
        /^\[Result "/ { n++ }
        /\{[^}]*\}[ \t]*(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/ {
            c = $0; sub(/.*\{/, "", c); sub(/\}.*/, "", c)
            print n "\t" w "\t" b "\t" c
        }' "$out/games.pgn" >"$out/endings.txt"
    while IFS='	' read -r n w b how; do
        bad=""
        case "$how" in
            *"on time"*|*[Ff]orfeit*|*"exited unexpectedly"*|*"False "*|*[Ii]llegal*|*stalled*|*crash*) bad=1 ;;
        esac
        [ -n "$bad" ] || continue
        # Who is to blame: the side the GUI names in its comment, or whoever lost.
        loser=""
        case "$how" in
            "White wins on time"*) loser=black ;;
            "Black wins on time"*) loser=white ;;
        esac
        res=$(awk -v g="$n" '/^\[Result "/ { k++; if (k == g) { print substr($0, 10, length($0) - 11); exit } }' "$out/games.pgn")
        if [ -z "$loser" ]; then
            case "$res" in 1-0) loser=black ;; 0-1) loser=white ;; *) loser=either ;; esac
        fi
        # Game n: first plays White in odd games, Black in even ones.
        if [ $((n % 2)) -eq 1 ]; then white_slot=first black_slot=second; else white_slot=second black_slot=first; fi
        case "$loser" in
            white) slots=$white_slot ;; black) slots=$black_slot ;; *) slots="first second" ;;
        esac
        for s in $slots; do
            case " $ours " in *" $s "*) note "game $n ($w - $b): $how"; break ;; esac
        done
        [ -n "$quiet" ] || echo "note: game $n ($w - $b): $how"
    done <"$out/endings.txt"
fi

if [ -s "$out/debug.log" ]; then
    for s in $ours; do
        # Lines our engine printed that a GUI takes as a protest or a fault.
        grep -E "^[0-9]+ <$s *: (Illegal move|Error)" "$out/debug.log" >"$out/protests-$s.txt"
        if [ -s "$out/protests-$s.txt" ]; then
            note "$s engine printed: $(head -3 "$out/protests-$s.txt" | tr '\n' '|')"
        fi
    done
fi

score=$(awk '
    /^\[Result "/ {
        n++; r = substr($0, 10, length($0) - 11)
        firstwhite = (n % 2 == 1)
        if (r == "1/2-1/2") d++
        else if ((r == "1-0") == firstwhite && r != "*") w++
        else if (r != "*") l++
    }
    END { printf "%d-%d-%d", w, l, d }' "$out/games.pgn" 2>/dev/null)
echo "score $first - $second: ${score:-0-0-0} (W-L-D for the first, ${elapsed}s)"

if [ -n "$fail" ]; then
    printf '%s' "$fail" | sed 's/^/FAIL: /'
    echo "(games, debug log and GUI output in $out)"
    exit 1
fi
[ -n "$cleanup" ] && rm -rf "$out"
exit 0
