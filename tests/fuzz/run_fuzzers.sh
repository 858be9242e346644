#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build at once, each for a bounded time, and prints the
# executions and coverage each reached. Usage: run_fuzzers.sh BUILD_DIR SECONDS
# Each fuzzer grows a working corpus under BUILD_DIR/fuzz-work from the seeds in
# tests/fuzz/corpus (and any saved crash inputs in tests/fuzz/regressions), which it only
# reads. Exits non-zero when any fuzzer found an input that breaks a property.
set -uo pipefail

build=${1:?build directory}
seconds=${2:?seconds per fuzzer}
here=$(cd "$(dirname "$0")" && pwd)

declare -A max_len=([scan]=8192 [catalog_reader]=4096 [field_input]=1024 [lint]=8192 [lsp]=8192)
declare -A pids=()

for name in scan catalog_reader field_input lint lsp; do
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus"
  inputs=("$work/corpus" "$here/corpus/$name")
  [ -d "$here/regressions/$name" ] && inputs+=("$here/regressions/$name")
  "$build/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len="${max_len[$name]}" -print_final_stats=1 \
    -artifact_prefix="$work/" "${inputs[@]}" >"$work/log" 2>&1 &
  pids[$name]=$!
done

failed=0
for name in scan catalog_reader field_input lint lsp; do
  work="$build/fuzz-work/$name"
  if wait "${pids[$name]}"; then
    last=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1)
    runs=$(grep -E '^stat::number_of_executed_units' "$work/log" | awk '{print $2}')
    echo "fuzz $name: ${runs:-?} executions in ${seconds} s; last: ${last}"
  else
    failed=1
    echo "fuzz $name: FAILED; the input that did it:"
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null
    tail -n 60 "$work/log"
  fi
done
exit "$failed"
