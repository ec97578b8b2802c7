#!/usr/bin/env bash
# Sets up Tibbit Glenrow 2 on Debian 12: installs the missing packages, links
# the game font, builds into build/, then runs the game or the tests.
#   scripts/setup.sh          set up and build
#   scripts/setup.sh --run    ... then start the game from the repository folder
#   scripts/setup.sh --test   ... then run every test with ctest, the browser build's tests
#                             (scripts/web.sh test; WEB_TESTS=0 leaves them out), then the unit tests under
#                             ASan+UBSan and each fuzz target for 30 s (scripts/sanitize_and_fuzz.sh;
#                             SANITIZE_AND_FUZZ=0 leaves that out)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
case "$mode" in
  ""|--run|--test) ;;
  *) echo "usage: scripts/setup.sh [--run | --test]" >&2; exit 2 ;;
esac
[ $# -gt 0 ] && shift

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libpng-dev zlib1g-dev libfreetype-dev
  googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev
  fonts-comfortaa
  xvfb xauth xdotool imagemagick clang-format
  librsvg2-bin sox ccache
  desktop-file-utils appstream dpkg-dev
  clang libclang-rt-14-dev
)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The game font is Comfortaa Bold from Debian's fonts-comfortaa.
mkdir -p Media/Fonts
ln -sfn /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf Media/Fonts/bbl.ttf

jobs="$(nproc)"
[ "$jobs" -gt 2 ] || jobs=2
# ccache keeps rebuilds of a second checkout or a clean clone short; paths are
# taken relative to the checkout so clones at other places share its cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build build -j"$jobs"

case "$mode" in
  --run) exec ./build/tibbit-glenrow-2 "$@" ;;
  --test)
    (cd build && ctest --output-on-failure -j"$jobs")
    # The browser build played in headless Chromium (WEB_TESTS=0 leaves it out).
    [ "${WEB_TESTS:-1}" = "0" ] || scripts/web.sh test
    [ "${SANITIZE_AND_FUZZ:-1}" = "0" ] || scripts/sanitize_and_fuzz.sh
    ;;
esac
