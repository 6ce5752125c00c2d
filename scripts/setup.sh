#!/bin/sh
# Installs what the build and the tests need on a Debian machine.
set -e
need=""
# gnuchess-book: a real Polyglot book for the tests; pgn-extract: normalises PGN.
# xboard, xvfb, xauth, fairymax: the xboard match test plays under the real GUI.
for pkg in cmake make g++ g++-multilib googletest libgtest-dev gnuchess-book pgn-extract xboard xvfb xauth fairymax; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
# The UCI match tests: the xboard GUI under Xvfb drives vesk-uci through polyglot.
for pkg in xboard xvfb xauth polyglot; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
if [ -n "$need" ]; then
    echo "installing:$need"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need >/dev/null
fi
