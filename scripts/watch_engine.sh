#!/bin/sh
# Runs one engine of a match for scripts/match.sh and writes down how it
# ended, so that the check can tell an engine that died from one that the
# GUI told to quit. The GUI's signals are passed on to the engine, and
# nothing is written to standard output, which belongs to the engine.
#
#   scripts/watch_engine.sh DIR SLOT COMMAND...
#
# DIR holds the GUI's debug.log; SLOT is first or second. The watcher
# writes DIR/started-SLOT.PID as it starts the engine, and when the engine
# ends, DIR/ended-SLOT.PID with one line of tab-separated fields:
#   how     "exit N" or "signal NAME"
#   game    how many games the GUI had started in this slot
#   over    yes when the GUI had sent the slot that game's result
#   quit    yes when the GUI had sent this engine quit
#   passed  the signal the GUI (or the match's end) sent it, or none
#   stopped yes when the match check was already stopping the match
set -u
dir=$1 slot=$2
shift 2
log=$dir/debug.log
child="" passed=""
# How many quit lines the GUI has sent the slot.
quits() { grep -Ec "^[0-9]+ >$slot *: quit$" "$log" 2>/dev/null; }
quits=$(quits)
: >"$dir/started-$slot.$$"
pass() {
    passed=$1
    [ -n "$child" ] && kill -"$1" "$child" 2>/dev/null
}
trap 'pass TERM' TERM
trap 'pass INT' INT
trap 'pass HUP' HUP

# A background command gets /dev/null for input unless told otherwise, and
# starts with interrupts ignored: hand it our input and the default signals.
exec 3<&0
env --default-signal=INT,QUIT "$@" <&3 3<&- &
child=$!
exec 3<&-
while :; do
    # The shell's own "Segmentation fault" would reach the GUI as engine output.
    wait "$child" 2>/dev/null
    rc=$?
    kill -0 "$child" 2>/dev/null || break
done

if [ "$rc" -gt 128 ]; then
    how="signal $(kill -l $((rc - 128)) 2>/dev/null || echo $((rc - 128)))"
else
    how="exit $rc"
fi
# Where the match stood when the engine ended, before the GUI goes on.
# The GUI sends each game's result to both engines and starts the next with
# new; it may send new more than once before the first game. No new at all
# is before the first game; a new after the last result, the next game.
set -- $(awk -v s="$slot" '
    $0 ~ "^[0-9]+ >" s " *: new$" { started = 1 }
    $0 ~ "^[0-9]+ >" s " *: result " { r++; started = 0 }
    END {
        if (r == 0) print (started ? 1 : 0), "no"
        else if (started) print r + 1, "no"
        else print r, "yes"
    }' "$log" 2>/dev/null)
game=${1:-0} over=${2:-no}
stopped=no
[ -e "$dir/stopping" ] && stopped=yes
sent_quit() { [ "$(quits)" -gt "$quits" ]; }
quit=no
if sent_quit; then
    quit=yes
elif [ -z "$passed" ]; then
    # The GUI logs a line as it sends it; give its log a moment.
    sleep 1
    sent_quit && quit=yes
fi
printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$how" "$game" "$over" "$quit" "${passed:-none}" "$stopped" \
    >"$dir/.ended-$slot.$$"
mv "$dir/.ended-$slot.$$" "$dir/ended-$slot.$$"
exit "$rc"
