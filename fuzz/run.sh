#!/usr/bin/env bash
# Fuzzes every target for the given number of seconds, all at once, one process each:
#   fuzz/run.sh <seconds> [build directory, default build-fuzz]
# Builds the targets first (clang, LAMIRA_FUZZ). New inputs go to <build>/fuzz-corpus/<target>
# (seeded from fuzz/corpus/<target>), findings (crashes, and inputs taking over 60 s) to
# <build>/fuzz-findings/<target>/, the log of each run to <build>/fuzz-logs/<target>.log.
# Exits 1 when a target found a fault.
set -euo pipefail
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <seconds> [build directory]" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${2:-build-fuzz}
targets="stl_fuzzer definition_fuzzer setting_text_fuzzer test_fuzzer nexil_frame_fuzzer density_image_fuzzer"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DLAMIRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
declare -A pids
for target in $targets; do
  corpus=$build/fuzz-corpus/$target
  findings=$build/fuzz-findings/$target
  mkdir -p "$corpus" "$findings" "$build/fuzz-logs"
  cp -n "$root/fuzz/corpus/$target/"* "$corpus/"
  # The targets' own messages (close_fd_mask=3) would fill the log; a finding is replayed with
  # "<build>/fuzz/<target> <finding>" to see its report.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 -close_fd_mask=3 \
    -artifact_prefix="$findings/" "$corpus" >"$build/fuzz-logs/$target.log" 2>&1 &
  pids[$target]=$!
done

status=0
for target in $targets; do
  if wait "${pids[$target]}"; then result="no finding"; else result="FINDING"; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-logs/$target.log" | tail -1)
  echo "$target: ${runs:-?} executions, $result ($(ls "$build/fuzz-findings/$target" | wc -l) files in fuzz-findings/$target)"
done
exit $status
