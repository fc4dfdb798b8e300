#!/usr/bin/env bash
# The main job: sets up what is missing, builds installer.exe, installs the
# sample payload from the command line into a fresh Wine prefix, and prints
# what was installed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

bash tools/ensure-setup.sh
source tools/wine-kind.sh
build=build/$KELVOR_WINDOWS_PRESET
echo "Wine: using the $KELVOR_WINDOWS_PRESET build ($build/installer.exe): $KELVOR_WINE_KIND_WHY"
cmake --preset "$KELVOR_WINDOWS_PRESET" >/dev/null
cmake --build --preset "$KELVOR_WINDOWS_PRESET"

# A fresh prefix, cloned from the booted template with hard links (fresh copies
# of the registry files, which Wine rewrites).
template=$(tools/wine-prefix.sh)
demo=$repo/build/wine/demo
rm -rf "$demo"
cp -al "$template" "$demo"
for reg in "$template"/*.reg; do cp --remove-destination "$reg" "$demo/"; done

export WINEPREFIX=$demo WINEDEBUG=-all LANG=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export KELVOR_SAMPLE_LOG='C:\sample-programs.log'
folder='C:\Program Files\kelvor'

echo "Running: installer.exe /verysilent x \"$folder\""
set +e
wine "$build/installer.exe" /verysilent x "$folder"
code=$?
set -e
wineserver -w
echo "Exit code: $code"

installed="$demo/drive_c/Program Files/kelvor"
echo
echo "Installed into $folder ($(find "$installed" -type f | wc -l) files):"
(cd "$installed" && find . -type f -printf '%10s  %P\n' | sort -k2)
echo
echo "Programs the installer ran (sample log):"
cat "$demo/drive_c/sample-programs.log" 2>/dev/null || echo "(none)"
