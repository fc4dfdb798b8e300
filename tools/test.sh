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

# The Windows and end-to-end tests run the build that this machine's Wine can
# run: the 32-bit product, or the 64-bit build where no 32-bit program starts.
source tools/wine-kind.sh
echo "Wine: testing the $KELVOR_WINDOWS_PRESET build: $KELVOR_WINE_KIND_WHY"

# The end-to-end tests that failed and were run again, each with its outcome:
# shown last, whatever happened in between. One that failed and then passed
# alone fails the suite unless tests/e2e/quarantine.txt names it.
reruns=$repo/build/$KELVOR_WINDOWS_PRESET/e2e-reruns.txt
rm -f "$reruns"
show_reruns() {
  if [ -s "$reruns" ]; then
    echo "e2e: tests run again (quarantine list: tests/e2e/quarantine.txt):"
    sed 's/^/  /' "$reruns"
  elif [ -e "$reruns" ]; then
    echo "e2e: no test was run again"
  else
    echo "e2e: the end-to-end suite did not run"
  fi
}
trap show_reruns EXIT
cmake --preset "$KELVOR_WINDOWS_PRESET" >/dev/null
cmake --build --preset "$KELVOR_WINDOWS_PRESET"
# The binary rules of the programs that run elevated, one line per program and rule.
/usr/bin/python3 tools/check_hardening.py "build/$KELVOR_WINDOWS_PRESET"
ctest --preset "$KELVOR_WINDOWS_PRESET"

# Where the 32-bit product was tested, the 64-bit build installs from the
# command line too, so that it keeps working for the machines that need it.
if [ "$KELVOR_WINE_KIND" = 32 ]; then
  echo "Wine: smoke install of the windows64 build"
  cmake --preset windows64 >/dev/null
  cmake --build --preset windows64
  /usr/bin/python3 tools/check_hardening.py build/windows64
  KELVOR_BUILD_DIR=$repo/build/windows64 KELVOR_SOURCE_DIR=$repo \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e/test_command_line_install.py
fi

# A signed build verifies, breaks on a changed byte, and installs.
bash tools/check-signing.sh

# Two clean builds of this commit in different folders give the same installer.exe,
# unsigned and signed.
bash tools/check-reproducible.sh
