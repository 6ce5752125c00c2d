#!/bin/sh
# The match check itself: scripts/match.sh against a stand-in engine that
# dies, exits or goes silent in the middle of game 1 of 2. The check must
# fail, name the engine that failed and how, say that game 2 never ran, and
# blame our engine only when the one that failed is ours.
#
#   tests/match_check.sh VESK VESK_UCI
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: tests/match_check.sh VESK VESK_UCI" >&2; exit 2; }
vesk=$1 uci=$2
stand_in=$root/tests/stand_in_engine.sh
adapter="/usr/games/polyglot -noini -ec"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vesk-match-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# An adapter that dies without a word about its engine, named as polyglot is.
mkdir "$tmp/bin"
printf '#!/bin/sh\nexec %s segv\n' "$stand_in" >"$tmp/bin/polyglot"
chmod +x "$tmp/bin/polyglot"

# case | ours (given, since a path may name vesk) | first | second | the failure the check must name | ours to blame
cases="xboard opponent crashes|first|$vesk|$stand_in segv|opponent stand_in_engine.sh died during game 1: killed by signal SEGV (segmentation fault)|no
xboard opponent exits|first|$vesk|$stand_in exit|opponent stand_in_engine.sh died during game 1: it exited with status 3|no
xboard opponent goes silent|first|$vesk|$stand_in silent|opponent stand_in_engine.sh stopped answering during game 1: no reply to 'ping N' in 30s|no
UCI opponent crashes behind polyglot|first|$adapter $uci|$adapter \"$stand_in segv\"|opponent stand_in_engine.sh (through polyglot) died during game 1: killed by signal SEGV (segmentation fault)|no
adapter crashes|both|$tmp/bin/polyglot -noini -ec $uci|$vesk|adapter polyglot (for vesk-uci) died during game 1: killed by signal SEGV (segmentation fault)|no
our engine exits|second|$vesk|$stand_in exit|our engine stand_in_engine.sh died during game 1: it exited with status 3|yes"

status=0
n=0
printf '%s\n' "$cases" >"$tmp/cases"
while IFS='|' read -r name ours first second want blame; do
    n=$((n + 1))
    set -- -g 2 -tc 0:10 -inc 0.1 -ours "$ours" -o "$tmp/match-$n"
    # match.sh bounds the match itself; this bounds match.sh.
    timeout -k 10 600 "$root/scripts/match.sh" "$@" "$first" "$second" >"$tmp/out-$n" 2>&1 </dev/null
    rc=$?
    # Ping numbers depend on the GUI; the rest of the line must be exact.
    sed 's/ping [0-9][0-9]*/ping N/' "$tmp/out-$n" >"$tmp/said-$n"
    bad=""
    [ "$rc" -eq 1 ] || bad="$bad; exit status $rc, not 1"
    grep -qxF "FAIL: $want" "$tmp/said-$n" || bad="$bad; no 'FAIL: $want'"
    grep -qxF "FAIL: 0 of 2 games count, game 2 never ran" "$tmp/said-$n" || bad="$bad; the lost game 2 is not reported"
    if [ "$blame" = no ] && grep -E '^FAIL: (our engine|game [0-9]+ \(|(first|second) engine printed)' "$tmp/said-$n" >/dev/null; then
        bad="$bad; our engine is blamed"
    fi
    if [ -n "$bad" ]; then
        echo "FAIL: $name${bad}. match.sh said:"
        sed 's/^/    /' "$tmp/out-$n"
        status=1
    else
        echo "ok: $name"
    fi
done <"$tmp/cases"
exit $status
