#!/usr/bin/env bash
# End to end on the real program: load an example with the file chooser, click "Diagramma",
# and judge the diagram window by a screenshot: the current state's node in light green
# (#94FF94) and the next rule's line in blue; after "Passo" the green moves. Then the main
# window is closed with the diagram still open, and the process must end cleanly. Last, a
# 1,000-rule program: its layout runs in a child process, and closing the main window while
# it runs ends the program and the child.
nastro=$1
close_window=$2
examples=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=preamble.sh
. "$here/preamble.sh"
btn_step="208 28"
btn_load_program="76 68"
btn_diagram="679 68"

# How many pixels of the diagram window show colour $1, in a fresh screenshot.
count_colour() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "${dw}x${dh}+${dx}+${dy}" +repage -format %c histogram:info:- |
    awk -v c="#$1" 'toupper($3) == c { n += $1 } END { print n + 0 }'
}
# Waits up to two seconds for at least $2 pixels of colour $1.
expect_colour() {
  local n=0
  for _ in $(seq 20); do
    n=$(count_colour "$1")
    [ "$n" -ge "$2" ] && return 0
    sleep 0.1
  done
  cp "$work/shot.png" "$work/failed.png"
  fail "$3: $n pixels of #$1 in the diagram window"
}

cp "$examples/busy-beaver-3.mdt" "$work/"
start_private_display
start_program
click "$btn_load_program"
choose_file "$work/busy-beaver-3.mdt" Apri

click "$btn_diagram"
diagram=$(find_window '^Diagramma degli stati$') || fail "no diagram window"
eval "$(xdotool getwindowgeometry --shell "$diagram")"
dx=$X dy=$Y dw=$WIDTH dh=$HEIGHT
# One node (the initial state A) filled green, the rule A,_ in blue.
expect_colour 94FF94 200 "the current state after the load"
green_a=$(count_colour 94FF94)
expect_colour 0000FF 5 "the next rule after the load"
cp "$work/shot.png" "$work/diagram.png"

# "Passo": A writes 1 and goes to B; the green moves to B's node (same size, other place).
xdotool windowraise "$main"
click "$btn_step"
xdotool windowraise "$diagram"
sleep 0.3
expect_colour 94FF94 200 "the current state after a step"
import -window root "$work/shot2.png"
convert "$work/diagram.png" "$work/shot2.png" -crop "${dw}x${dh}+${dx}+${dy}" +repage \
  -compose difference -composite -format '%[fx:mean>0?1:0]' info: | grep -q 1 ||
  fail "the diagram did not change after a step"

# Closing the main window ends the program, the diagram window with it.
stop_program

# 1,000 rules between 250 states, each to a state far away: a layout of a second or more.
for i in $(seq 0 249); do
  for k in 0 1 2 3; do
    echo "(q$i,s$k,q$(((i * 7 + k * 31 + 1) % 250)),s$k,>)"
  done
done >"$work/large.mdt"
start_program
click "$btn_load_program"
choose_file "$work/large.mdt" Apri
click "$btn_diagram"
find_window '^Diagramma degli stati$' >/dev/null || fail "no diagram window for the large program"
layout=""
for _ in $(seq 100); do
  layout=$(pgrep -P "$pid" | head -n1 || true)
  [ -n "$layout" ] && break
  sleep 0.05
done
[ -n "$layout" ] || fail "no layout process for the large program"
# Closed while Graphviz works: the program ends, and its layout process with it.
stop_program
kill -0 "$layout" 2>/dev/null && fail "the layout process $layout outlived the program"
echo "ok: diagram of the loaded example, green node ($green_a pixels), blue rule, followed a step;" \
  "closing during a layout ended the program and its layout process"
