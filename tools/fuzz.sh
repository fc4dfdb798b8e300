#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 10) over a
# copy of its committed seed corpus. A crash fails the run and leaves its
# input in build/fuzz/findings/.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
seconds=${1:-10}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/findings
for target in command_line install_folder uninstall_head sales_id folder_line custom_folder; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/$target/* "$corpus/" 2>/dev/null || true
  echo "fuzz_$target: $seconds s"
  log=build/fuzz/$target.log
  if ! build/fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=0 \
      -artifact_prefix=build/fuzz/findings/$target- "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target found a fault; its input is in build/fuzz/findings/" >&2
    exit 1
  fi
  grep -E '^Done' "$log"
done
