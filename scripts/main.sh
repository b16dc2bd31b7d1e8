#!/usr/bin/env bash
# Sets up, builds and runs the main job: slices the bundled sample model with the bundled printer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
output="$root/build/calibration_cube.gcode"
"$root/build/src/LamiraEngine" slice -j "$root/definitions/lamira_sample_printer.def.json" \
    -l "$root/examples/calibration_cube.stl" -o "$output"
echo "G-code written to $output"
