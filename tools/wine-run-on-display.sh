#!/usr/bin/env bash
# Runs a Windows program that opens windows: in the display prefix
# (tools/display-prefix.sh), on a private Xvfb display; the prefix's
# wineserver is stopped before the display goes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
KELVOR_WINEPREFIX=$("$here/display-prefix.sh")
export KELVOR_WINEPREFIX
exec 7>"$KELVOR_WINEPREFIX.run-lock"
flock 7
WINEPREFIX=$KELVOR_WINEPREFIX wineserver -k 2>/dev/null || true
exec "$here/with-xvfb.sh" bash -c \
  '"$0/wine-run.sh" "$@"; rc=$?; WINEPREFIX=$KELVOR_WINEPREFIX wineserver -k 2>/dev/null; exit $rc' "$here" "$@"
