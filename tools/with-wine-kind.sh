#!/usr/bin/env bash
# Runs a command with the Wine this machine can run on PATH (tools/wine-kind.sh):
# ctest's way into the end-to-end tests, which start "wine" themselves.
set -euo pipefail
source "$(dirname "$0")/wine-kind.sh"
exec "$@"
