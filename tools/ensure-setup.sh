#!/usr/bin/env bash
# Installs the prerequisites when something is missing (as root, or through sudo).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -eq 0 ]; then
  bash "$here/setup-debian.sh"
else
  sudo bash "$here/setup-debian.sh"
fi
