#!/usr/bin/env bash
# End to end with real X input: a "_" typed as the symbol read is the blank. The rule
# (q0,_,q1,1,>) typed into the grid runs one step on a blank tape and then halts; saved, the
# file holds it as written; loaded back in a new run of the program, it runs the same.
nastro=$1
close_window=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=preamble.sh
. "$here/preamble.sh"
state_label="28 487"
grid_cell() { echo "$((18 + 2 + $2 * 128 + $(echo "0 2 12 14 24" | cut -d' ' -f$(($2 + 1))) + 60)) $((108 + 2 + $1 * 34 + 16))"; }
initial_state_box="178 367"
btn_reset="76 28"
btn_step="208 28"
btn_load_program="76 68"
btn_save_program="200 68"

# One step applies the rule (the label stays light yellow, the state is q1); the next halts
# (orange). With "_" taken as a symbol of its own the first step would halt.
runs_one_step_then_halts() {
  click "$btn_step"
  sleep 0.5
  [ "$(pixel_now "$state_label")" = FFFF97 ] || fail "$1: the first step halted"
  click "$btn_step"
  expect_pixel "$state_label" FF7200 "$1: the state label after the second step"
}

start_private_display

start_program
click "$(grid_cell 0 0)"
for text in q0 _ q1 1; do
  type_text "$text"
  key Tab
done
key Down Tab # movement ">", the first of the list
click "$initial_state_box"
type_text q0
key Return
click "$btn_reset"
runs_one_step_then_halts "typed"
click "$btn_save_program"
choose_file blank "Salva"
wait_file "$work/blank.mdt"
printf '(q0,_,q1,1,>)\n' | cmp -s - "$work/blank.mdt" || fail "blank.mdt holds: $(cat "$work/blank.mdt")"
stop_program

start_program
click "$btn_load_program"
choose_file "$work/blank.mdt" "Apri"
click "$btn_reset"
runs_one_step_then_halts "loaded"
stop_program
echo "ok: a typed \"_\" is the blank, saved as \"_\", loaded back and run the same"
