#!/bin/sh
# Installs what the build and the tests need on a Debian machine;
# "scripts/setup.sh gauntlet" also installs the engines the gauntlet plays.
set -e
# gnuchess-book: a real Polyglot book for the tests; pgn-extract: normalises PGN.
# xboard, xvfb, xauth, hoichess, polyglot: the match tests play both programs
# under the real GUI (the UCI one through the polyglot adapter).
packages="cmake make g++ g++-multilib googletest libgtest-dev gnuchess-book pgn-extract xboard xvfb xauth hoichess polyglot"
if [ "${1:-}" = gauntlet ]; then
    packages="$packages fairymax phalanx gnuchess stockfish toga2 glaurung sjeng"
fi
need=""
for pkg in $packages; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
if [ -n "$need" ]; then
    echo "installing:$need"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need >/dev/null
fi
