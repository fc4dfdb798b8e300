#!/usr/bin/env bash
# Builds installer.exe twice from clean clones of the current commit in two
# different folders and fails unless the two files are byte-identical: no
# time stamp and no build path may end up inside the program.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/kelvor-repro.XXXXXX)
trap 'rm -rf "$work"' EXIT

for side in first second-with-a-longer-name; do
  git clone -q --no-hardlinks "$repo" "$work/$side"
  cmake -S "$work/$side" -B "$work/$side/build" -G Ninja --toolchain "$work/$side/tools/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/$side/build" --target installer >/dev/null
done
a=$(sha256sum <"$work/first/build/installer.exe")
b=$(sha256sum <"$work/second-with-a-longer-name/build/installer.exe")
if [ "$a" != "$b" ]; then
  echo "installer.exe differs between two builds of one commit" >&2
  cmp -l "$work/first/build/installer.exe" "$work/second-with-a-longer-name/build/installer.exe" | head -n 20 >&2
  exit 1
fi
echo "reproducible: installer.exe ${a%% *}"
