#!/usr/bin/env bash
# Prints the Wine prefix for tests that open windows: a hard-link clone of the
# booted test prefix with its own registry files. Wine's desktop belongs to a
# prefix's wineserver and stays on the display it first met, so windowed tests
# get a prefix (and server) of their own that they can stop when their display
# goes, without touching the server of the other tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=$("$here/wine-prefix.sh")
clone=$base-display
exec 9>"$clone.lock"
flock 9
if [ ! -f "$clone/.kelvor-display-ready" ]; then
  rm -rf "$clone"
  # Files other tests made immutable cannot be linked; the tests' own folders are not needed.
  cp -al "$base" "$clone" 2>/dev/null || true
  rm -rf "$clone/drive_c/e2e"
  [ -f "$base/system.reg" ]
  for reg in "$base"/*.reg; do
    rm -f "$clone/$(basename "$reg")"
    cp "$reg" "$clone/"
  done
  touch "$clone/.kelvor-display-ready"
fi
echo "$clone"
