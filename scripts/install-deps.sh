#!/usr/bin/env bash
# Installs what building, running and testing Nastro needs on Debian 12, if missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtk2.0-dev
  libgraphviz-dev
  libcairo2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils imagemagick
  fonts-dejavu-core librsvg2-bin
  dpkg-dev desktop-file-utils
  stress-ng
  emscripten node-acorn nodejs chromium
)
# Some node packagings carry npm inside nodejs and conflict with Debian's npm.
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
