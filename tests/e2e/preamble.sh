# Sourced by the end-to-end scripts: starts an X server of their own (Xvfb) and exports
# DISPLAY, so that nothing else on a shared display is in the way; stopped on exit.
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
