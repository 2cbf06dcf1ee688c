#!/usr/bin/env bash
# Measures the window program's start-up time and resident memory on an X server of its
# own. Usage: tests/e2e/measure_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../../build"}
runs=${2:-10}
# shellcheck source=private_display.sh
. "$here/private_display.sh"
trap stop_private_display EXIT
start_private_display
"$build/tests/e2e/measure_startup" "$build/app/nastro" "$runs" 1000
