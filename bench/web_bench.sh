#!/usr/bin/env bash
# Measures the browser build (scripts/web.sh build first) in headless
# Chromium: download size gzipped, time to the first menu frame, and frames
# per second and the main thread's busy share in the menu and in a level.
#   bench/web_bench.sh [RUNS]       RUNS loads of the page (3 by default)
# Served cross-origin isolated (the threaded build) and, with NOISOLATION=1
# in the server's place, without (the single-threaded build).
set -euo pipefail
cd "$(dirname "$0")/.."
www=build-web/www
[ -f "$www/index.html" ] || { echo "Build first: scripts/web.sh build" >&2; exit 1; }
cache="${TIBBIT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tibbit-glenrow-2-web}"
[ -d "$cache/node/node_modules/puppeteer-core" ] || { echo "Run scripts/web.sh test once first (puppeteer-core)" >&2; exit 1; }

echo "Download (each page loads index.html, one .js/.wasm pair and the .data):"
total() {
  local sum=0 gz=0 f
  for f in "$@"; do
    sum=$((sum + $(stat -c %s "$www/$f")))
    gz=$((gz + $(gzip -9c "$www/$f" | wc -c)))
  done
  echo "$sum bytes, $gz gzipped"
}
echo "  single-threaded page: $(total index.html tibbit-glenrow-2.js tibbit-glenrow-2.wasm tibbit-glenrow-2.data)"
[ -f "$www/tibbit-glenrow-2-mt.wasm" ] &&
  echo "  threaded page:        $(total index.html tibbit-glenrow-2-mt.js tibbit-glenrow-2-mt.wasm tibbit-glenrow-2-mt.worker.js tibbit-glenrow-2.data)"

for isolation in 1 0; do
  log="$(mktemp)"
  if [ "$isolation" = 1 ]; then
    python3 scripts/web/serve.py "$www" 0 -q >"$log" 2>&1 &
  else
    python3 scripts/web/serve.py "$www" 0 -q --no-isolation >"$log" 2>&1 &
  fi
  server=$!
  for _ in $(seq 100); do [ -s "$log" ] && break; sleep 0.1; done
  name=single-threaded
  [ "$isolation" = 1 ] && [ -f "$www/tibbit-glenrow-2-mt.wasm" ] && name=threaded
  NODE_PATH="$cache/node/node_modules" CHROMIUM="$(command -v chromium)" GAME_URL="$(head -n1 "$log")" \
    RUNS="${1:-3}" BUILD_NAME="$name" node bench/web_bench.js || true
  kill "$server"
  rm -f "$log"
done
echo "Machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
