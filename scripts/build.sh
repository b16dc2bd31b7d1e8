#!/usr/bin/env bash
# Configures and builds one build tree: build.sh <dir> [extra cmake arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
cmake -S "$root" -B "$root/$dir" -G Ninja "$@"
cmake --build "$root/$dir" --parallel "$(nproc)"
