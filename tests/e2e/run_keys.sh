#!/usr/bin/env bash
# End to end on the real program with real X input: "Ferma" ends an endless fast run (the
# process stops using the processor, the indicator turns red), and F10 six times then
# Shift+F10 six times bring the tape view back to its first picture. Judged by /proc and by
# the pixels of screenshots.
nastro=$1
close_window=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=preamble.sh
. "$here/preamble.sh"
# Where things are in the window at its starting size (840 x 613).
indicator="582 26"
btn_reset="76 28"
btn_start="332 28"
btn_stop="456 28"
cmb_speed="540 28"
btn_load_program="76 68"
grid_cell_0="100 126"
tape_view="18 537 807 64" # left top width height

# The tape view's pixels, cut out of a new screenshot into $1.
tape_picture() {
  # shellcheck disable=SC2086
  set -- "$1" $tape_view
  shot
  convert "$work/shot.png" -crop "${4}x${5}+$((mx + $2))+$((my + $3))" +repage "$1"
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
# Processor time the program has used so far, in clock ticks (user + system).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
ticks_in_a_second() {
  local before
  before=$(cpu_ticks)
  sleep 1
  echo $(($(cpu_ticks) - before))
}

# Marks cell 0, then walks round the tape for ever, adding one to a binary number after the
# mark at every round: it never halts and no configuration comes back.
printf '(S,_,A,M,>)\n(A,_,A,_,>)\n(A,1,A,1,>)\n(A,M,C,M,>)\n(C,1,C,_,>)\n(C,_,A,1,>)\n' \
  >"$work/endless.mdt"

start_private_display
start_program
click "$btn_load_program"
choose_file "$work/endless.mdt" Apri

# --- "Ferma" ends an endless fast run.
click "$cmb_speed"
sleep 0.3
key Up Return
click "$btn_start"
sleep 0.5
running=$(ticks_in_a_second)
[ "$running" -ge 30 ] || fail "the fast run used only $running ticks in a second"
click "$btn_stop"
sleep 0.3
stopped=$(ticks_in_a_second)
# A busy machine may lend the window a few ticks for its own work; a run going on takes most.
[ $((stopped * 5)) -lt "$running" ] ||
  fail "after Ferma the program still used $stopped ticks in a second ($running while running)"
shot
[ "$(pixel "$indicator")" = FF0000 ] || fail "the run indicator shows #$(pixel "$indicator") after Ferma"

# --- F10 six times, then Shift+F10 six times, with the focus in a grid cell.
click "$btn_reset"
click "$grid_cell_0"
tape_picture "$work/first.png"
for _ in 1 2 3 4 5 6; do key F10; done
sleep 0.3
tape_picture "$work/after.png"
same_picture "$work/first.png" "$work/after.png" && fail "six steps did not change the tape view"
for _ in 1 2 3 4 5 6; do key shift+F10; done
sleep 0.3
tape_picture "$work/back.png"
if ! same_picture "$work/first.png" "$work/back.png"; then
  cp "$work/back.png" "$work/first.png" /tmp/ 2>/dev/null || true
  fail "six steps back did not bring back the first tape view"
fi

stop_program
echo "ok: Ferma ended a fast run ($running ticks in the second before, $stopped after);" \
  "F10 x6 then Shift+F10 x6 gave back the first tape view"
