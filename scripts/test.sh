#!/bin/sh
# Installs what is missing, builds everything for both architectures and a
# sanitizer build, and runs every test in each.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
"$root/scripts/setup.sh"
for tree in x86-64 i386 sanitize; do
    echo "== build $tree"
    "$root/scripts/build.sh" "$tree" >"$root/build-$tree.log" 2>&1 || { cat "$root/build-$tree.log"; exit 1; }
    grep -E "warning:" "$root/build-$tree.log" || true
done
status=0
for tree in x86-64 i386 sanitize; do
    echo "== test $tree"
    (cd "$root/build/$tree" && ctest -j "$jobs" --output-on-failure) || status=1
done
exit $status
