#!/usr/bin/env bash
# Runs a Windows program in the test prefix: ctest's emulator for the Windows build.
set -euo pipefail
source "$(dirname "$0")/wine-kind.sh"
prefix=$("$(dirname "$0")/wine-prefix.sh")
export WINEPREFIX=$prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=;winemenubuilder.exe=d"
exec wine "$@"
