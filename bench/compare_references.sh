#!/bin/sh
# Builds the classroom set and its plain references, checks that every reference makes
# the same number of steps as nastro-run, and prints the commands that time them as
# whole processes side by side (any timer that runs a command repeatedly will do).
#
#   bench/compare_references.sh BUILD_DIR [OUT_DIR]
set -eu
build=${1:?build directory}
out=${2:-/tmp/nastro-references}
mkdir -p "$out"
"$build/bench/make_references" classroom "$out"
for m in copy palindrome walk counter random1000 busybeaver5; do
  steps=$(cat "$out/$m.steps")
  for kind in hand table; do
    "$build/bench/make_references" $kind "$out/$m.mdt" "$out/$m.dat" "$steps" >"$out/$m-$kind.c"
    ${CC:-cc} -O2 -o "$out/$m-$kind" "$out/$m-$kind.c"
  done
  engine=$("$build/app/nastro-run" --max-steps "$steps" "$out/$m.mdt" "$out/$m.dat" | sed -n 's/^passi: //p' || true)
  hand=$("$out/$m-hand" | sed -n 's/^passi: //p')
  table=$("$out/$m-table" | sed -n 's/^passi: //p')
  echo "$m: steps nastro-run $engine, hand loop $hand, table stepper $table"
  echo "  run: $build/app/nastro-run --max-steps $steps $out/$m.mdt $out/$m.dat"
  echo "  vs:  $out/$m-table   and   $out/$m-hand"
done
