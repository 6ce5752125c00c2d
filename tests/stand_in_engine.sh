#!/bin/sh
# A stand-in opponent for the match check's own test: it speaks just enough
# xboard or UCI to start a game and make one move, and on its next turn it
# fails the way MODE says:
#   segv    kills itself with SIGSEGV, as a crashing engine would
#   exit    exits with status 3
#   silent  stops answering anything, but stays alive
#
#   tests/stand_in_engine.sh MODE
mode=${1:-segv}
made=0 force=0 side=white reply="move "
fail() {
    case "$mode" in
        segv) kill -SEGV $$ ;;
        exit) exit 3 ;;
        silent) while IFS= read -r _; do :; done; exit 0 ;;
    esac
}
# Nf3 and Nf6 are legal first moves whatever the other side played.
play() {
    [ "$made" -ge 1 ] && fail
    made=1
    if [ "$side" = white ]; then echo "${reply}g1f3"; else echo "${reply}g8f6"; fi
}
while IFS= read -r line; do
    set -- $line
    case "${1:-}" in
        # xboard
        protover) echo 'feature myname="stand-in" usermove=1 ping=1 setboard=0 sigint=0 sigterm=0 done=1' ;;
        ping) echo "pong $2" ;;
        new) made=0 force=0 side=white ;;
        force) force=1 ;;
        usermove)
            if [ "$side" = white ]; then side=black; else side=white; fi
            [ "$force" -eq 1 ] || play ;;
        go) force=0; play ;;
        # UCI: "go" above answers with bestmove once "uci" has been seen.
        uci) reply="bestmove "; echo "id name stand-in"; echo "uciok" ;;
        isready) echo "readyok" ;;
        ucinewgame) made=0 ;;
        position)
            # "position startpos moves M1 M2 ...": White moves after an even count.
            shift
            [ "${1:-}" = startpos ] && shift
            [ "${1:-}" = moves ] && shift
            if [ $(($# % 2)) -eq 0 ]; then side=white; else side=black; fi ;;
        quit) exit 0 ;;
    esac
done
