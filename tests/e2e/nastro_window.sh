#!/usr/bin/env bash
# End to end on the real program: start it, find its windows with X tools, check the title,
# the splash (shown, then gone after about three seconds), a few pixels of a screenshot,
# then close the window and check that the process ends.
nastro=$1
close_window=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=preamble.sh
. "$here/preamble.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Visible windows of the program whose title matches; waits up to $2 seconds for one.
find_window() {
  local name=$1 seconds=$2 id
  for _ in $(seq $((seconds * 20))); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
geometry() { xdotool getwindowgeometry --shell "$1"; }
pixel() { convert "$work/shot.png" -format "%[hex:u.p{$1,$2}]" info:; }

start_private_display
XDG_DATA_HOME="$work" "$nastro" 2>"$work/stderr" &
pid=$!
started=$(now_ms)

main=$(find_window '^Turing Machine Simulator' 5) || fail "no main window"
[ "$(xdotool getwindowname "$main")" = "Turing Machine Simulator — Nastro" ] ||
  fail "title is '$(xdotool getwindowname "$main")'"
eval "$(geometry "$main")"
[ "$WIDTH" -eq 840 ] && [ "$HEIGHT" -eq 613 ] || fail "main window is ${WIDTH}x${HEIGHT}"
main_x=$X main_y=$Y

splash=$(find_window '^Nastro$' 2) || fail "no splash window"
eval "$(geometry "$splash")"
[ "$WIDTH" -eq 639 ] && [ "$HEIGHT" -eq 478 ] || fail "splash is ${WIDTH}x${HEIGHT}"
for _ in $(seq 120); do
  xdotool search --all --onlyvisible --pid "$pid" --name '^Nastro$' >/dev/null 2>&1 || break
  sleep 0.05
done
gone=$(($(now_ms) - started))
xdotool search --all --onlyvisible --pid "$pid" --name '^Nastro$' >/dev/null 2>&1 &&
  fail "splash still shown after ${gone} ms"
[ "$gone" -ge 2900 ] || fail "splash gone after only ${gone} ms"

sleep 0.2
import -window root "$work/shot.png"
state=$(pixel $((main_x + 28)) $((main_y + 487)))
indicator=$(pixel $((main_x + 582)) $((main_y + 26)))
[ "$state" = "FFFF97" ] || fail "state label shows #$state"
[ "$indicator" = "FF0000" ] || fail "run indicator shows #$indicator"

# As a window manager's close button does.
"$close_window" "$main"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "still running after the window was closed"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
echo "ok: window, splash gone after ${gone} ms, colours, closed"
