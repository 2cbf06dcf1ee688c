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
geometry() { xdotool getwindowgeometry --shell "$1"; }

start_private_display
XDG_DATA_HOME="$work" "$nastro" 2>"$work/stderr" &
pid=$!
started=$(now_ms)

main=$(find_window '^Turing Machine Simulator' 5) || fail "no main window"
[ "$(xdotool getwindowname "$main")" = "Turing Machine Simulator — Nastro" ] ||
  fail "title is '$(xdotool getwindowname "$main")'"
eval "$(geometry "$main")"
[ "$WIDTH" -eq 840 ] && [ "$HEIGHT" -eq 613 ] || fail "main window is ${WIDTH}x${HEIGHT}"
mx=$X my=$Y

splash=$(find_window '^Nastro$' 2) || fail "no splash window"
eval "$(geometry "$splash")"
[ "$WIDTH" -eq 639 ] && [ "$HEIGHT" -eq 478 ] || fail "splash is ${WIDTH}x${HEIGHT}"
for _ in $(seq 120); do
  shown '^Nastro$' || break
  sleep 0.05
done
gone=$(($(now_ms) - started))
shown '^Nastro$' && fail "splash still shown after ${gone} ms"
[ "$gone" -ge 2900 ] || fail "splash gone after only ${gone} ms"

sleep 0.2
shot
state=$(pixel "28 487")
indicator=$(pixel "582 26")
[ "$state" = "FFFF97" ] || fail "state label shows #$state"
[ "$indicator" = "FF0000" ] || fail "run indicator shows #$indicator"

stop_program
echo "ok: window, splash gone after ${gone} ms, colours, closed"
