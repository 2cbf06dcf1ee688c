#!/usr/bin/env bash
# End to end on the real program with real X input only: type a program into the grid and a
# tape into the strip, run it with "Passo" and with "Avvia" at speed 0, save both through the
# GTK file chooser by typing names, then load them back in a new run of the program. Judged
# only by the files written and by the pixels of screenshots.
nastro=$1
close_window=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=preamble.sh
. "$here/preamble.sh"
# Where things are in the window at its starting size (840 x 613).
state_label="28 487"
indicator="582 26"
grid_cell() { echo "$((18 + 2 + $2 * 128 + $(echo "0 2 12 14 24" | cut -d' ' -f$(($2 + 1))) + 80)) $((108 + 2 + $1 * 34 + 16))"; }
strip_cell() { echo "$((18 + 2 + $1 * 78 + 30)) 439"; }
initial_state_box="178 367"
btn_reset="76 28"
btn_step="208 28"
btn_start="332 28"
cmb_speed="540 28"
btn_load_program="76 68"
btn_save_program="200 68"
btn_load_tape="76 405"
btn_save_tape="200 405"

speed_zero() {
  click "$cmb_speed"
  sleep 0.3
  key Up Return
}

start_private_display

# --- First run: type, step, run, save.
start_program
click "$(grid_cell 0 0)"
for text in q0 1 q0 0; do
  type_text "$text"
  key Tab
done
key Down Tab # movement ">", the first of the list
type_text q0
key Tab Tab # the blank is read
for text in fine x; do
  type_text "$text"
  key Tab
done
key Down Down Down Tab # movement "-"
click "$initial_state_box"
type_text q0
key Return
click "$(strip_cell 0)"
type_text 1
key Tab
type_text 1
key Tab

click "$btn_reset"
expect_pixel "$state_label" FFFF97 "the state label after Reset"
click "$btn_step"
click "$btn_step"
# Two ones turned into zeros; next comes the rule of the second row.
expect_pixel "$(grid_cell 1 2)" 94FF94 "the second row"
expect_pixel "$(grid_cell 0 2)" FFFFFF "the first row"
expect_pixel "$state_label" FFFF97 "the state label while stepping"
click "$btn_step"
click "$btn_step"
expect_pixel "$state_label" FF7200 "the state label after the halt"
expect_pixel "$indicator" FF0000 "the run indicator after the halt"

click "$btn_reset"
expect_pixel "$state_label" FFFF97 "the state label after Reset"
expect_pixel "$(grid_cell 0 2)" 94FF94 "the first row after Reset"
speed_zero
click "$btn_start"
expect_pixel "$state_label" FF7200 "the state label after a fast run"
expect_pixel "$indicator" FF0000 "the run indicator after a fast run"

click "$btn_save_program"
choose_file prog "Salva"
wait_file "$work/prog.mdt"
printf '(q0,1,q0,0,>)\n(q0,_,fine,x,-)\n' | cmp -s - "$work/prog.mdt" ||
  fail "prog.mdt holds: $(cat "$work/prog.mdt")"
click "$btn_save_tape"
choose_file nastro.txt "Salva"
wait_file "$work/nastro.dat"
[ ! -e "$work/nastro.txt" ] || fail "the tape was saved under the name typed, not as .dat"
printf '1 1 \n' | cmp -s - "$work/nastro.dat" || fail "nastro.dat holds: $(cat "$work/nastro.dat")"
stop_program

# --- Second run: load both back by typing their paths, run, save copies.
start_program
click "$btn_load_program"
choose_file "$work/prog.mdt" "Apri"
click "$btn_load_tape"
choose_file "$work/nastro.dat" "Apri"
# The program's first state with the tape's 1 under the head: the first rule applies next.
expect_pixel "$(grid_cell 0 2)" 94FF94 "the first row after loading"
expect_pixel "$state_label" FFFF97 "the state label after loading"
speed_zero
click "$btn_start"
expect_pixel "$state_label" FF7200 "the state label after a fast run of the loaded program"
expect_pixel "$indicator" FF0000 "the run indicator after a fast run of the loaded program"
click "$btn_save_program"
choose_file copia "Salva"
wait_file "$work/copia.mdt"
cmp -s "$work/prog.mdt" "$work/copia.mdt" || fail "copia.mdt holds: $(cat "$work/copia.mdt")"
click "$btn_save_tape"
choose_file copia "Salva"
wait_file "$work/copia.dat"
cmp -s "$work/nastro.dat" "$work/copia.dat" || fail "copia.dat holds: $(cat "$work/copia.dat")"
stop_program

# --- Third run: a program that never halts, run fast, then the window is closed. It marks
# cell 0, then walks round the tape for ever, adding one to a binary number after the mark at
# every round: no configuration comes back, so no loop is proven.
printf '(S,_,A,M,>)\n(A,_,A,_,>)\n(A,1,A,1,>)\n(A,M,C,M,>)\n(C,1,C,_,>)\n(C,_,A,1,>)\n' \
  >"$work/endless.mdt"
start_program
click "$btn_load_program"
choose_file "$work/endless.mdt" "Apri"
speed_zero
click "$btn_start"
sleep 0.5
expect_pixel "$indicator" 008000 "the run indicator during an endless fast run"
closed_at=$(date +%s%N)
"$close_window" "$main"
# A bound for a program that never ends, not a speed to judge: a busy machine may take seconds.
for _ in $(seq 1000); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
kill -0 "$pid" 2>/dev/null && fail "still running ten seconds after the window was closed"
waited=$((($(date +%s%N) - closed_at) / 1000000))
wait "$pid" || fail "exit status $?"
pid=""
echo "ok: typed, stepped, ran fast, saved, loaded back and ran again; closed during an endless" \
  "run, ended after ${waited} ms"
