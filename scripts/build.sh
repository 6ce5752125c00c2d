#!/bin/sh
# Builds one tree: scripts/build.sh x86-64|i386|sanitize|debug
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
case "$1" in
    x86-64) cmake -S "$root" -B "$root/build/x86-64" -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
    i386) cmake -S "$root" -B "$root/build/i386" -DCMAKE_BUILD_TYPE=Release \
              -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386.cmake" >/dev/null ;;
    sanitize) cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                  -DVESK_SANITIZE=ON >/dev/null ;;
    debug) cmake -S "$root" -B "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug >/dev/null ;;
    *) echo "usage: scripts/build.sh x86-64|i386|sanitize|debug" >&2; exit 2 ;;
esac
cmake --build "$root/build/$1" -j "$jobs"
