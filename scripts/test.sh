#!/bin/sh
# Installs what is missing, builds everything for both architectures, a
# sanitizer build and a debug build with assertions, and runs every test in
# each. A warning in any build fails the run.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
trees="x86-64 i386 sanitize debug"
"$root/scripts/setup.sh"
status=0
for tree in $trees; do
    echo "== build $tree"
    "$root/scripts/build.sh" "$tree" >"$root/build-$tree.log" 2>&1 || { cat "$root/build-$tree.log"; exit 1; }
    if grep -E "warning:" "$root/build-$tree.log"; then
        echo "== warnings in the $tree build"
        status=1
    fi
done
for tree in $trees; do
    echo "== test $tree"
    (cd "$root/build/$tree" && ctest -j "$jobs" --output-on-failure) || status=1
done
exit $status
