#!/usr/bin/env bash
# Installs what is missing, builds the web version of Nastro into web/dist and serves it on
# this computer, printing the address. web/dist holds only static files: copy it to any web
# server. NASTRO_WEB_SERVE=0 builds without serving.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Debian's emscripten finds its JavaScript tools (acorn) in Debian's node module folder.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"
(cd web && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build)
if [ "${NASTRO_WEB_SERVE:-1}" = 1 ]; then
  port=${NASTRO_WEB_PORT:-8080}
  echo "Nastro nel browser: http://localhost:$port/"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory web/dist
fi
