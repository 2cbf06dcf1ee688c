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
