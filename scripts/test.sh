#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once under the sanitizers; then
# builds the fuzz targets with clang and runs each over its seed corpus (fuzz/run.sh fuzzes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

run_suite() {
  local dir=$1
  shift
  "$root/scripts/build.sh" "$dir" "$@"
  ctest --test-dir "$root/$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
}

run_suite build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DLAMIRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
CC=clang CXX=clang++ run_suite build-fuzz -DLAMIRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
