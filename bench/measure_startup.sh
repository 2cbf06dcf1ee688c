#!/usr/bin/env bash
# Measures the window program's start-up time and resident memory on an X server of its
# own. Usage: bench/measure_startup.sh [BUILD_DIR] [RUNS]
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build"}
runs=${2:-10}
# shellcheck source=../tests/e2e/preamble.sh
. "$here/../tests/e2e/preamble.sh"
start_private_display
"$build/bench/measure_startup" "$build/app/nastro" "$runs" 1000
