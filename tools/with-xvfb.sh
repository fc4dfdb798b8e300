#!/usr/bin/env bash
# Runs a command with a private X display: starts Xvfb on a free display
# number, runs the command with DISPLAY set, and stops that Xvfb afterwards.
#   tools/with-xvfb.sh [--screen WxHxD] command args...
set -euo pipefail
screen=1280x1024x24
if [ "${1:-}" = "--screen" ]; then screen=$2; shift 2; fi

exec 8>/tmp/.kelvor-xvfb.lock
flock 8
number=90
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$number" ] && break
  sleep 0.1
done
flock -u 8
DISPLAY=":$number" "$@" </dev/null
