# shellcheck shell=bash disable=SC2034,SC2154 # set here for, or by, the scripts that source this
# Sourced first by every end-to-end script: strict mode, an X server of the script's own
# (Xvfb, started by start_private_display, which exports DISPLAY), so that nothing else on a
# shared display is in the way, a scratch folder $work, and on exit: the program started as
# $pid killed, the server stopped and the folder removed (KEEP=1 keeps the folder and shows
# what the program wrote to $work/stderr).
set -euo pipefail

start_private_display() {
  local file
  file=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$file" 2>/dev/null &
  PRIVATE_XVFB=$!
  for _ in $(seq 200); do
    [ -s "$file" ] && break
    sleep 0.05
  done
  if [ ! -s "$file" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$file"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$file")"
  rm -f "$file"
}

stop_private_display() {
  if [ -n "${PRIVATE_XVFB:-}" ]; then
    kill "$PRIVATE_XVFB" 2>/dev/null || true
    wait "$PRIVATE_XVFB" 2>/dev/null || true
  fi
}

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  stop_private_display
  if [ -n "${KEEP:-}" ]; then
    cat "$work/stderr" >&2 2>/dev/null || true
    echo "kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- Driving the window program. A script sets $nastro and $close_window (its arguments);
# places are "x y" from the main window's top left corner ($mx $my), at its starting size
# (840 x 613).

# The first visible window of the program whose title matches $1, waited for up to $2 seconds
# (10 if not given); fails, printing nothing, if none came.
find_window() {
  local id=""
  for _ in $(seq $((${2:-10} * 20))); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] && echo "$id"
}
shown() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
# Starts the program in $work as $pid, finds its main window ($main at $mx $my) and waits for
# the splash, which stands over the grid for its first three seconds, to go.
start_program() {
  (cd "$work" && XDG_DATA_HOME="$work" exec "$nastro" 2>>"$work/stderr") &
  pid=$!
  main=$(find_window '^Turing Machine') || fail "no main window"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  mx=$X my=$Y
  for _ in $(seq 40); do
    shown '^Nastro$' && break
    sleep 0.05
  done
  for _ in $(seq 200); do
    shown '^Nastro$' || break
    sleep 0.05
  done
}
# Closes the main window as a window manager's close button does; the process must end, and
# with status 0.
stop_program() {
  local status=0
  "$close_window" "$main"
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "still running after the main window was closed"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "exit status $status"
}
click() {
  # shellcheck disable=SC2086
  set -- $1
  xdotool mousemove $((mx + $1)) $((my + $2)) click 1
  sleep 0.2
}
type_text() { xdotool type --delay 20 "$1"; }
key() {
  xdotool key "$@"
  sleep 0.15
}
shot() { import -window root "$work/shot.png"; }
# The colour of a place in the last screenshot.
pixel() {
  # shellcheck disable=SC2086
  set -- $1
  convert "$work/shot.png" -format "%[hex:u.p{$((mx + $1)),$((my + $2))}]" info:
}
pixel_now() {
  shot
  pixel "$1"
}
# Waits up to five seconds for a place to show a colour; on failure keeps the screenshot.
expect_pixel() {
  local where=$1 want=$2 what=$3 got=""
  for _ in $(seq 50); do
    got=$(pixel_now "$where")
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  cp "$work/shot.png" "$work/failed-$(date +%s%N).png"
  fail "$what shows #$got, not #$want"
}
wait_file() {
  for _ in $(seq 50); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  fail "no file $1"
}
# Runs the file chooser titled $2 ("Apri" or "Salva"): waits for it, types the name $1,
# confirms. The open chooser puts the name of the file it selects into its location entry
# once it has read the folder, so that entry is opened (Ctrl+L) and its text selected before
# the name is typed over it.
choose_file() {
  local name=$1
  if ! find_window "$2" 3 >/dev/null; then
    import -window root "$work/no-chooser.png"
    fail "no file chooser '$2'"
  fi
  sleep 0.5
  if [ "$2" = Apri ]; then
    key ctrl+l
    sleep 0.3
  fi
  key ctrl+a
  type_text "$name"
  sleep 0.3
  key Return
  for _ in $(seq 200); do
    shown "$2" || return 0
    sleep 0.05
  done
  import -window root "$work/chooser-open.png"
  fail "the file chooser '$2' did not close"
}
