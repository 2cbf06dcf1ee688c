#!/bin/bash
# Every bound on time and memory, measured in one run on this machine:
# - the largest program the diagram draws (500 states, 1,000 rules) as SVG and PNG, and a
#   program of 10,000 states and 20,000 rules, refused at once;
# - --check of a class under address-space limits from 60 to 140 MB in steps of 5: every run
#   must end with 0, 4 or 2, never a crash (134, 139);
# - peak memory of a 50 MB case file and of a 100 MB program of 18-byte rules against the bound
#   of 8 times the file and 64 MB;
# - with a display, the main window closed during a layout (build/bench/measure_diagram) and
#   the window loading the 100 MB program (build/bench/measure_window_load).
#
#   bash bench/measure_limits.sh BUILD_DIR
set -u
build=${1:?build directory}
run="$build/app/nastro-run"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

python3 - "$dir" <<'EOF'
import sys
d = sys.argv[1]
def chain(path, states):
    with open(path, "w") as f:
        for i in range(states):
            f.write(f"(q{i},0,q{(i + 1) % states},1,>)\n(q{i},1,q{(i * 7 + 3) % states},0,<)\n")
chain(f"{d}/s500.mdt", 500)
chain(f"{d}/s10000.mdt", 10000)
line = " ".join("1" if i % 3 else "0" for i in range(2000)) + " => *\n"
with open(f"{d}/big.casi", "w") as f:
    f.write(line * ((50 << 20) // len(line) + 1))
with open(f"{d}/short.mdt", "w") as f:
    size, i = 0, 0
    while size < 100 << 20:
        rule = f"(q{i % 1000},{'01_x'[i % 4]},q{(i * 7 + 1) % 1000},{'10x_'[i % 4]},{'<>-'[i % 3]})\n"
        f.write(rule)
        size += len(rule)
        i += 1
import random
random.seed(1)
with open(f"{d}/classe.casi", "w") as f:
    for _ in range(300):
        f.write(" ".join(random.choice("01") for _ in range(random.randint(1, 12))) + " => *\n")
EOF
mkdir -p "$dir/classe"
for i in $(seq 1 20); do cp examples/binary-increment.mdt "$dir/classe/p$i.mdt"; done
printf '(q0,0,q0,1,>)\n(q0,1,q0,0,>)\n(q0,_,f,_,-)\n' >"$dir/inverti.mdt"

measure() {  # label, then the command: seconds, peak MB, exit status
  local label=$1
  shift
  /usr/bin/time -f "%e %M %x" -o "$dir/time" "$@" >/dev/null 2>"$dir/err"
  # A failing command adds a line of its own before the figures.
  read -r seconds kb status < <(tail -n 1 "$dir/time")
  printf '%-52s %7.2f s %8.1f MB  uscita %s\n' "$label" "$seconds" "$((kb / 1024))" "$status"
}

echo "== diagram"
measure "500 states, 1,000 rules: SVG" "$run" --diagram "$dir/d.svg" "$dir/s500.mdt"
measure "500 states, 1,000 rules: PNG (over 8,000 px: refused)" "$run" --diagram "$dir/d.png" "$dir/s500.mdt"
measure "10,000 states, 20,000 rules: SVG (refused)" "$run" --diagram "$dir/d.svg" "$dir/s10000.mdt"
measure "10,000 states, 20,000 rules: DOT" "$run" --diagram "$dir/d.dot" "$dir/s10000.mdt"

echo "== --check of 20 programs on 300 cases under ulimit -v (MB: exit status)"
for limit in $(seq 60 5 140); do
  (ulimit -v $((limit * 1024)); "$run" --check "$dir/classe.casi" "$dir"/classe/*.mdt >/dev/null 2>&1)
  printf '%s:%s ' "$limit" "$?"
done
echo
echo "== the same class with the 100 MB program of short rules added"
for limit in $(seq 60 5 140); do
  (ulimit -v $((limit * 1024)); "$run" --check "$dir/classe.casi" "$dir"/classe/*.mdt "$dir/short.mdt" >/dev/null 2>&1)
  printf '%s:%s ' "$limit" "$?"
done
echo

echo "== loads against the bound (8 x file + 64 MB)"
casi=$(($(stat -c %s "$dir/big.casi") >> 20))
prog=$(($(stat -c %s "$dir/short.mdt") >> 20))
measure "case file of $casi MB, bound $((8 * casi + 64)) MB" "$run" --check "$dir/big.casi" "$dir/inverti.mdt"
measure "program of $prog MB of short rules, bound $((8 * prog + 64)) MB" "$run" --max-steps 1 "$dir/short.mdt"

if [ -n "${DISPLAY:-}" ] && [ -x "$build/bench/measure_diagram" ]; then
  echo "== the window (measure_diagram)"
  "$build/bench/measure_diagram"
  "$build/bench/measure_window_load" "$dir/short.mdt"
fi
