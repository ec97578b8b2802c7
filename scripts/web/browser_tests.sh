#!/usr/bin/env bash
# Plays the browser build in Debian's Chromium, headless, driven by
# puppeteer-core (from npm, kept in the cache folder outside the checkout):
#   scripts/web/browser_tests.sh WWW-FOLDER
# Prints one line per scenario and "N passed, N failed" at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
www="${1:?usage: browser_tests.sh WWW-FOLDER [SCENARIO...]}"
shift
cache="${TIBBIT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tibbit-glenrow-2-web}"
node_dir="$cache/node"
puppeteer_version=24.10.2

# npm takes its registry from the machine's own configuration.
if [ ! -f "$node_dir/node_modules/puppeteer-core/package.json" ] ||
  ! grep -q "\"version\": \"$puppeteer_version\"" "$node_dir/node_modules/puppeteer-core/package.json"; then
  mkdir -p "$node_dir"
  [ -f "$node_dir/package.json" ] || echo '{"private": true}' >"$node_dir/package.json"
  (cd "$node_dir" && npm install --no-audit --no-fund --loglevel=error "puppeteer-core@$puppeteer_version") >&2
fi
chromium_path="$(command -v chromium)"

shots="${WEB_SHOTS:-$PWD/build-web/shots}"
mkdir -p "$shots"
# Two servers: one cross-origin isolated (the threaded page), one not (the
# page without threads).
logs="$(mktemp -d)"
servers=()
trap 'kill "${servers[@]}" 2>/dev/null || true; rm -rf "$logs"' EXIT
python3 scripts/web/serve.py "$www" 0 -q >"$logs/isolated" 2>&1 &
servers+=($!)
python3 scripts/web/serve.py "$www" 0 -q --no-isolation >"$logs/plain" 2>&1 &
servers+=($!)
for _ in $(seq 100); do
  [ -s "$logs/isolated" ] && [ -s "$logs/plain" ] && break
  sleep 0.1
done
for name in isolated plain; do
  case "$(head -n1 "$logs/$name")" in
    http://127.0.0.1:*) ;;
    *) echo "The server did not start: $(cat "$logs/$name")" >&2; exit 1 ;;
  esac
done

NODE_PATH="$node_dir/node_modules" CHROMIUM="$chromium_path" SHOTS="$shots" WWW="$www" \
  GAME_URL="$(head -n1 "$logs/isolated")" GAME_URL_PLAIN="$(head -n1 "$logs/plain")" \
  node tests/web/browser_test.js "$@"
