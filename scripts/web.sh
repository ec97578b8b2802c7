#!/usr/bin/env bash
# The game in a browser: built with Emscripten (Debian's package), the
# libraries from Debian's own source packages, cached outside the checkout.
#   scripts/web.sh build          libraries (once) and the game into build-web/www/
#   scripts/web.sh serve [PORT]   serves build-web/www/ on 127.0.0.1 (port 8000 by default)
#   scripts/web.sh test           builds, then plays it in headless Chromium (tests/web/)
# TIBBIT_WEB_CACHE sets the cache folder (default: $XDG_CACHE_HOME or ~/.cache,
# then tibbit-glenrow-2-web/). WEB_THREADS=1 builds a second page with
# threads beside the one without.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
command="${1:-}"
[ $# -gt 0 ] && shift
cache="${TIBBIT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tibbit-glenrow-2-web}"
export TIBBIT_WEB_CACHE="$cache"
out="$root/build-web"
www="$out/www"
threads="${WEB_THREADS:-0}"

# Debian's packages a step needs, installed when missing.
need_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Emscripten's tools run on Node; Debian's Node modules (acorn) are wanted
# also when the Node on the PATH is another.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The shipped data as an installed game holds it (the player's own files live
# in the browser's storage instead): pictures, sounds, the font, the packs
# with the editor's INFO.txt only, pars and solutions.
stage_data() {
  local stage="$out/data" fresh="$out/data.new"
  rm -rf "$fresh"
  mkdir -p "$fresh/Fonts" "$fresh/Levels/User Levels"
  cp -r Media/Graphics Media/Sounds Media/Music Media/Pars Media/Solutions "$fresh/"
  cp -L Media/Fonts/bbl.ttf "$fresh/Fonts/bbl.ttf"
  local pack
  for pack in Media/Levels/*/; do
    pack="${pack%/}"
    [ "$(basename "$pack")" = "User Levels" ] && continue
    cp -r "$pack" "$fresh/Levels/"
  done
  cp "Media/Levels/User Levels/INFO.txt" "$fresh/Levels/User Levels/"
  local sum
  sum="$(cd "$fresh" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)"
  if [ ! -f "$stage.stamp" ] || [ "$(cat "$stage.stamp")" != "$sum" ] || [ ! -d "$stage" ]; then
    rm -rf "$stage"
    mv "$fresh" "$stage"
    echo "$sum" >"$stage.stamp"
  else
    rm -rf "$fresh"
  fi
}

build_flavour() {  # build_flavour st|mt
  local flavour="$1" prefix dir name
  prefix="$(nice -n 10 scripts/web/libs.sh "$flavour" | tail -n1)"
  dir="$out/$flavour"
  name=tibbit-glenrow-2
  [ "$flavour" = mt ] && name=tibbit-glenrow-2-mt
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DGLENROW_BUILD_TESTS=OFF -DGLENROW_BUILD_BENCH=OFF \
    -DGLENROW_BUILD_TOOL=OFF -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DGLENROW_WEB_DATA="$out/data" -DGLENROW_WEB_NAME="$name" \
    -DGLENROW_WEB_THREADS="$([ "$flavour" = mt ] && echo ON || echo OFF)" "${launcher[@]}" >"$out/$flavour.configure.log" 2>&1 \
    || { tail -n 30 "$out/$flavour.configure.log" >&2; exit 1; }
  nice -n 10 cmake --build "$dir" -j"$(nproc)" --target tibbit-glenrow-2
  cp "$dir/$name.js" "$dir/$name.wasm" "$www/"
  [ -f "$dir/$name.worker.js" ] && cp "$dir/$name.worker.js" "$www/"
  [ "$flavour" = st ] && cp "$dir/$name.data" "$www/tibbit-glenrow-2.data"
  return 0
}

build() {
  need_packages emscripten dpkg-dev cmake make python3
  mkdir -p "$out"
  stage_data
  rm -rf "$www"
  mkdir -p "$www"
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  build_flavour st
  [ "$threads" = 0 ] || build_flavour mt
  sed "s/GAME_HAS_THREADS/$([ "$threads" = 0 ] && echo false || echo true)/" src/platform/web/shell.html >"$www/index.html"
  echo "Built the browser game into $www:" >&2
  (cd "$www" && for f in *; do printf '  %-28s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"; done) >&2
}

case "$command" in
  build) build ;;
  serve)
    [ -f "$www/index.html" ] || { echo "Nothing built yet: scripts/web.sh build" >&2; exit 1; }
    exec python3 scripts/web/serve.py "$www" "${1:-8000}"
    ;;
  test)
    build
    need_packages chromium
    command -v node >/dev/null && command -v npm >/dev/null || need_packages nodejs npm
    exec scripts/web/browser_tests.sh "$www"
    ;;
  *)
    echo "usage: scripts/web.sh build | serve [PORT] | test" >&2
    exit 2
    ;;
esac
