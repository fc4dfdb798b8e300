#!/usr/bin/env bash
# Sets up what is missing and runs every test: the host unit tests (with
# sanitizers), then the Windows and end-to-end tests under Wine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

bash tools/ensure-setup.sh

cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host

# The readers of outside input under libFuzzer, a short fixed time each.
bash tools/fuzz.sh 10

cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows

# Two clean builds of this commit in different folders give the same installer.exe.
bash tools/check-reproducible.sh
