#!/usr/bin/env bash
# The layers of src/ and what each may include: a layer sees itself and the
# layers below it, never one above. The build already refuses an upward
# include (each layer compiles against its own include root); this check names
# every offending line at once, and then proves the build refuses one by
# compiling a probe that includes a screen from the world layer.
#
# Usage: tests/layers_check.sh BUILD_DIR   (run from the repository root)
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)

declare -A below=(
  [platform]=""
  [files]="platform"
  [media]="platform files"
  [app]="platform files media"
  [world]="platform files media app"
  [levels]="platform files media app world"
  [solver]="platform files media app world levels"
  [running]="platform files media app world levels solver"
  [screens]="platform files media app world levels solver running"
  [game]="platform files media app world levels solver running screens"
  [tool]="platform files media app world levels solver running"
)

status=0
for layer in "${!below[@]}"; do
  allowed=" $layer ${below[$layer]} "
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([a-z_]+)\/.*/\1/' <<<"$text")
    if [[ "$allowed" != *" $target "* ]]; then
      echo "layers: $file:$line includes $target/, which is not below $layer/" >&2
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "src/$layer" || true)
done
# Only the SDL backend and the game's main file may include SDL.
if grep -rlE '#include [<"]SDL' src | grep -vE '^src/platform/sdl/' ; then
  echo "layers: SDL is included outside src/platform/sdl/" >&2
  status=1
fi
[[ $status -eq 0 ]] || exit 1

# The build itself must refuse an upward include.
if cmake --build "$BUILD" --target glenrow_layer_probe >"$BUILD/layer_probe.log" 2>&1; then
  echo "layers: the world layer compiled an include of screens/; the build does not enforce the layers" >&2
  exit 1
fi
grep -q "screens/test_state.h" "$BUILD/layer_probe.log" || {
  echo "layers: the probe failed for another reason:" >&2; cat "$BUILD/layer_probe.log" >&2; exit 1; }
echo "layers: every include goes down; an upward include fails the build"
