#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   0. every C++ source file formatted as .clang-format says (a dry run: nothing is changed),
#   1. core and file tests under AddressSanitizer and UndefinedBehaviorSanitizer,
#   2. each libFuzzer target for FUZZ_SECONDS (default 60),
#   3. the WebAssembly build's runs compared with the native ones, under node, and the web page
#      in Chromium,
#   4. the Release build's whole suite (window tests under Xvfb) through CTest.
# NASTRO_STRESS=1 runs it all with two CPU hogs beside it (stress-ng --cpu 2), as on a busy CI
# machine: no test may depend on how fast the machine is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
if [ "${NASTRO_STRESS:-0}" = 1 ]; then
  echo "== two CPU hogs run beside every step (stress-ng --cpu 2)"
  stress-ng --cpu 2 --quiet &
  stress_pid=$!
  trap 'kill "$stress_pid" 2>/dev/null || true' EXIT
fi
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== formatting: clang-format --dry-run over every source file"
find . -path './build*' -prune -o -path './.git' -prune -o \( -name '*.cpp' -o -name '*.h' \) \
  -print0 | xargs -0 clang-format --dry-run --Werror

echo "== sanitizer build: every test that needs no display"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNASTRO_SANITIZE=ON -DNASTRO_UI=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit

if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzz targets, ${fuzz_seconds}s each"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNASTRO_FUZZ=ON -DNASTRO_UI=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs"
  for target in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    mkdir -p "build-fuzz/corpus/$name"
    echo "-- $name"
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "build-fuzz/corpus/$name" \
      tests/fuzz/seeds 2>&1 | tail -n 2
  done
fi

echo "== release build: every test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"

echo "== WebAssembly build: the same runs as the native nastro-run, under node"
# Debian's emscripten finds its JavaScript tools (acorn) in Debian's node module folder.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$jobs"
node --test-reporter=dot tests/web/wasm_examples.mjs build-web/web/wasm/nastro_wasm_node.js \
  build/app/nastro-run examples

echo "== the web page in Chromium (playwright-core drives Debian's chromium)"
(cd web && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build &&
  node --test-reporter=dot --test tests/)

echo "== release suite under Xvfb"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$jobs"
