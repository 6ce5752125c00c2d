#!/bin/sh
# Plays a match under the xboard GUI (match mode, no window, under Xvfb) and
# checks it: every game must end with a result, and no engine of ours may
# make an illegal move, forfeit, lose on time, crash, hang or print an
# "Illegal move" or "Error" line. An engine that dies, exits or stops
# answering during the match is named as such (ours, the opponent, or the
# polyglot adapter), the game it happened in does not count, and the match
# fails, saying which games never ran.
#
#   scripts/match.sh [options] FIRST SECOND
#
# FIRST and SECOND are engine commands as xboard takes them ("vesk",
# "polyglot -noini -ec vesk-uci", "/usr/games/fairymax"), with full paths:
# each engine runs in a folder of its own. Options:
#   -g N        games (default 2; colours alternate)
#   -tc T       time control as xboard's -tc (default 0:10, minutes:seconds)
#   -inc S      increment in seconds (default 0.1; 0 for none)
#   -mps N      moves per session (classical control; default none)
#   -ponder     pondering on for both engines
#   -ours LIST  which engines are ours: first, second or both (default: each
#               whose command names vesk)
#   -o DIR      keep games.pgn and debug.log in DIR (default: a temporary folder)
#   -q          print only the score line and failures
# Prints "score FIRST-SECOND: W-L-D" (from FIRST's side, over the games that
# count) and exits 0 when the match passed every check, 1 otherwise.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)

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
rm -f "$out/games.pgn" "$out/debug.log" "$out/stopping" "$out"/started-* "$out"/ended-*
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
# A healthy engine answers the GUI's ping at once; this long without an
# answer, while the GUI waits for it, is an engine that stopped answering.
silence=30
# After an engine died, the GUI gets this long to end the game by itself.
grace=5

# Each engine runs under a watcher that writes down how it ended.
watch=$root/scripts/watch_engine.sh
set -- -noGUI -fcp "$watch $out first $first" -fd "$out/first" \
    -scp "$watch $out second $second" -sd "$out/second" \
    -mg "$games" -tc "$tc" -inc "$xinc" -sgf "$out/games.pgn" \
    -debugMode true -nameOfDebugFile "$out/debug.log" \
    -xexit -saveSettingsOnExit false -autoCallFlag true -testClaims true
[ -n "$mps" ] && set -- "$@" -mps "$mps"
if [ -n "$ponder" ]; then set -- "$@" -ponder; else set -- "$@" -xponder; fi

# The program a slot's command runs; for the polyglot adapter, its engine.
program() {
    set -- $1
    basename "$1"
}
adapted() {
    set -- $1
    [ "$(basename "$1")" = polyglot ] || return 0
    while [ $# -gt 1 ]; do
        [ "$1" = -ec ] && { set -- $2; basename "$1"; return 0; }
        shift
    done
}
command_of() { if [ "$1" = first ]; then echo "$first"; else echo "$second"; fi; }
is_ours() { case " $ours " in *" $1 "*) return 0 ;; esac; return 1; }

# An engine ended by itself: neither told to quit nor stopped from outside.
# Prints "SLOT<TAB>how<TAB>game<TAB>over" for each.
deaths() {
    for f in "$out"/ended-*; do
        [ -e "$f" ] || continue
        s=${f##*/ended-}
        s=${s%%.*}
        IFS='	' read -r how game over quit passed stopped <"$f"
        [ "$quit" = no ] && [ "$stopped" = no ] || continue
        case "$passed" in TERM|HUP|KILL) continue ;; esac
        printf '%s\t%s\t%s\t%s\n' "$s" "$how" "$game" "$over"
    done
}
# The ping the GUI last sent a slot, when no pong has come back: "N GAME",
# GAME being the game the engine last said anything in, counted as the
# watcher counts games (the game after the last result).
unanswered() {
    awk -v s="$1" '
        $0 ~ "^[0-9]+ >" s " *: result " { r++ }
        $0 ~ "^[0-9]+ <" s " *: " { g = r + 1 }
        $0 ~ "^[0-9]+ >" s " *: ping [0-9]+$" { p = $NF }
        $0 ~ "^[0-9]+ <" s " *: pong [0-9]+" { if ($NF == p) p = "" }
        END { if (p != "") print p, (g ? g : 1) }' "$out/debug.log" 2>/dev/null
}

start=$(date +%s)
timeout -k 10 $((limit + 60)) xvfb-run -a "$xboard" "$@" >"$out/xboard.out" 2>&1 &
gui=$!
hang="" stop_at="" silent=""
pending_first="" since_first=0 pending_second="" since_second=0
while kill -0 "$gui" 2>/dev/null; do
    now=$(date +%s)
    if [ -z "$stop_at" ]; then
        [ -n "$(deaths)" ] && stop_at=$((now + grace))
        for s in first second; do
            p=$(unanswered "$s")
            eval "was=\$pending_$s since=\$since_$s"
            if [ -z "$p" ] || [ "$p" != "$was" ]; then
                eval "pending_$s=\$p since_$s=\$now"
            elif [ $((now - since)) -ge "$silence" ]; then
                silent="$silent$s $p
"
                stop_at=$now
            fi
        done
        if [ $((now - start)) -ge "$limit" ]; then
            hang=1
            stop_at=$now
        fi
    fi
    if [ -n "$stop_at" ] && [ "$now" -ge "$stop_at" ]; then
        # Stopping the GUI stops the engines too; their watchers know why.
        : >"$out/stopping"
        kill -TERM "$gui" 2>/dev/null
        break
    fi
    sleep 1
done
wait "$gui" 2>/dev/null
rc=$?
elapsed=$(( $(date +%s) - start ))
[ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] && hang=1
# Give the watchers a moment to write down how their engines ended.
n=0
while [ $n -lt 10 ]; do
    left=""
    for f in "$out"/started-*; do
        [ -e "$f" ] || continue
        [ -e "$out/ended-${f##*/started-}" ] || left=1
    done
    [ -n "$left" ] || break
    sleep 1
    n=$((n + 1))
done

fail=""
note() { fail="$fail$1
"; }

# The first game that does not count (an engine died or went silent in it,
# or it came after that), and the first game that never ran because of it.
lost="" cut=""
cut_at() {
    [ -z "$lost" ] || [ "$1" -lt "$lost" ] && lost=$1
    [ -z "$cut" ] || [ "$2" -lt "$cut" ] && cut=$2
}
describe() {
    case "$1" in
        "signal SEGV") echo "killed by signal SEGV (segmentation fault)" ;;
        "signal ABRT") echo "killed by signal ABRT (aborted)" ;;
        "signal BUS") echo "killed by signal BUS (bus error)" ;;
        "signal FPE") echo "killed by signal FPE (arithmetic exception)" ;;
        "signal ILL") echo "killed by signal ILL (illegal instruction)" ;;
        "signal KILL") echo "killed by signal KILL" ;;
        "signal "*) echo "killed by $1" ;;
        "exit 0") echo "it exited (status 0) before the GUI told it to quit" ;;
        "exit "*) echo "it exited with status ${1#exit }" ;;
        *) echo "$1" ;;
    esac
}
# The engine a slot plays, as ours or the opponent, behind polyglot or not.
engine_name() {
    cmd=$(command_of "$1")
    e=$(adapted "$cmd")
    if is_ours "$1"; then set -- "our engine"; else set -- opponent; fi
    if [ -n "$e" ]; then echo "$1 $e (through polyglot)"; else echo "$1 $(program "$cmd")"; fi
}
deaths >"$out/deaths.txt"
while IFS='	' read -r s how game over; do
    why=$(describe "$how")
    if [ "$game" -eq 0 ]; then
        when="before the first game"
        cut_at 1 1
    elif [ "$over" = yes ]; then
        when="after game $game"
        cut_at $((game + 1)) $((game + 1))
    else
        when="during game $game"
        cut_at "$game" $((game + 1))
    fi
    name=$(engine_name "$s")
    engine=$(adapted "$(command_of "$s")")
    if [ -n "$engine" ]; then
        # polyglot tells the GUI how its engine ended before it exits itself
        # ("child terminated with signal 11." or "child exited with status 3.");
        # without that word it is the adapter that died.
        told=$(grep -E "^[0-9]+ <$s *: tellusererror POLYGLOT: pipex_exit\(\)" "$out/debug.log" 2>/dev/null |
            sed -n 's/.*: child \(.*\)\.$/\1/p' | head -1)
        case "$told" in
            "terminated with signal "*)
                n=${told##* }
                why=$(describe "signal $(kill -l "$n" 2>/dev/null || echo "$n")") ;;
            "exited with status "*) why=$(describe "exit ${told##* }") ;;
            "") name="adapter polyglot (for $engine)" ;;
            *) why="polyglot reports that it $told" ;;
        esac
    fi
    note "$name died $when: $why"
done <"$out/deaths.txt"
printf '%s' "$silent" >"$out/silent.txt"
while read -r s p g; do
    note "$(engine_name "$s") stopped answering during game $g: no reply to 'ping $p' in ${silence}s"
    cut_at "$g" $((g + 1))
done <"$out/silent.txt"
[ -n "$hang" ] && [ ! -s "$out/silent.txt" ] && note "match did not finish within ${limit}s (hang)"
counts() { [ -z "$lost" ] || [ "$1" -lt "$lost" ]; }

played=0 unfinished=0
[ -s "$out/games.pgn" ] && played=$(grep -c '^\[Result ' "$out/games.pgn")
valid=$played
[ -n "$lost" ] && [ $((lost - 1)) -lt "$valid" ] && valid=$((lost - 1))
if [ -n "$cut" ] && [ "$valid" -lt "$games" ]; then
    # What the failures above cost the match.
    never=""
    [ "$cut" -le "$games" ] && never=", games $cut to $games never ran"
    [ "$cut" -eq "$games" ] && never=", game $games never ran"
    note "$valid of $games games count$never"
elif [ -z "$cut" ] && [ "$played" -eq 0 ]; then
    note "no games were saved"
elif [ -z "$cut" ] && [ "$played" -ne "$games" ]; then
    note "$played of $games games were saved"
fi

if [ -s "$out/games.pgn" ]; then
    # What the GUI wrote about how each game ended, with the side it names.
    awk '
        /^\[White "/ { w = substr($0, 9, length($0) - 10) }
        /^\[Black "/ { b = substr($0, 9, length($0) - 10) }
        /^\[Result "/ { n++ }
        /\{[^}]*\}[ \t]*(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/ {
            c = $0; sub(/.*\{/, "", c); sub(/\}.*/, "", c)
            print n "\t" w "\t" b "\t" c
        }' "$out/games.pgn" >"$out/endings.txt"
    for n in $(awk '/^\[Result "/ { n++; if ($0 == "[Result \"*\"]") print n }' "$out/games.pgn"); do
        counts "$n" && unfinished=$((unfinished + 1))
    done
    [ "$unfinished" -eq 0 ] || note "$unfinished games without a result"
    while IFS='	' read -r n w b how; do
        # A game that ended because an engine died or went silent is
        # reported above, as that engine's fault.
        counts "$n" || continue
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
            if is_ours "$s"; then note "game $n ($w - $b): $how"; break; fi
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

score=$(awk -v lost="${lost:-0}" '
    /^\[Result "/ {
        n++; r = substr($0, 10, length($0) - 11)
        if (lost && n >= lost) next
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
