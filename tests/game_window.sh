#!/usr/bin/env bash
# The real game in a real X window (Xvfb), run in a scratch folder beside the
# game's Media: without a settings file it opens an 800 x 600 window, with
# FULLSCREEN=1 it covers the 1024 x 768 screen; the maker's logo fades in
# from white, and left Ctrl + X (or, before any screen exists, the end of
# start-up) closes it with exit code 0. No settings file is created. Without
# a display to open it says so and ends with status 1.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
game="$build/tibbit-glenrow-2"
[ -x "$game" ] || { echo "no game binary at $game"; exit 1; }
media="$(pwd)/Media"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/inside.sh" <<'INSIDE'
set -u
game="$1"; run="$2"
cd "$run"
"$game" > "$run/stdout" 2> "$run/stderr" &
pid=$!
window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no game window appeared"; kill "$pid" 2>/dev/null; exit 1; }
# Screenshots through the logo sequence (its timing depends on the machine's load).
for shot in $(seq 1 12); do
  sleep 0.5
  import -window root "$run/logo_$shot.png" 2>/dev/null || true
  xdotool getwindowgeometry "$window" > "$run/geometry.now" 2>/dev/null && mv "$run/geometry.now" "$run/geometry"
  kill -0 "$pid" 2>/dev/null || break
done
# Ask to quit with left Ctrl + X until the game ends (it ends by itself when
# no screen is registered).
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool keydown Control_L key x keyup Control_L 2>/dev/null || true
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the game did not end"; kill "$pid"; exit 1
fi
wait "$pid"
INSIDE

check_run() {  # name, settings file content ("" for none), expected geometry, logo crop
  local name="$1" settings="$2" geometry="$3" crop="$4"
  local run="$work/$name"
  mkdir -p "$run"
  ln -s "$media" "$run/Media"
  [ -n "$settings" ] && printf '%s' "$settings" > "$run/Settings.ini"
  local status=0
  SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr xvfb-run -a -s "-screen 0 1024x768x24" \
    bash "$work/inside.sh" "$game" "$run" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name: game run failed with status $status"; cat "$run/stderr"; return 1
  fi
  grep -q "Geometry: $geometry" "$run/geometry" 2>/dev/null || { echo "$name: window is not $geometry:"; cat "$run/geometry"; return 1; }
  if [ -z "$settings" ] && [ -e "$run/Settings.ini" ]; then echo "$name: a settings file was created"; return 1; fi
  # A logo frame is mostly white, with darker logo pixels in the middle: the
  # darkest shot that is still mostly white must show the logo clearly.
  local mean="" seen=""
  for shot in "$run"/logo_*.png; do
    [ -e "$shot" ] || continue
    local m
    m="$(convert "$shot" -crop "$crop" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0)"
    seen="$seen $m"
    if awk -v m="$m" -v best="${mean:-1}" 'BEGIN { exit !(m > 0.80 && m < best) }'; then mean="$m"; fi
  done
  if [ -z "$mean" ] || ! awk -v m="$mean" 'BEGIN { exit !(m < 0.995) }'; then
    echo "$name: no logo frame seen (brightness of the shots:$seen)"; return 1
  fi
  echo "$name: window $geometry, logo frame mean brightness $mean"
}

check_run window "" 800x600 800x600+112+84
check_run fullscreen $'FULLSCREEN=1\r\n' 1024x768 1024x768+0+0

# No display to open: the game says so and ends with status 1 instead of
# running on unseen (SDL would fall back to drawing off screen).
nodisplay="$work/no-display"
mkdir -p "$nodisplay"
ln -s "$media" "$nodisplay/Media"
status=0
(cd "$nodisplay" && DISPLAY=:7999 SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr timeout 30 "$game" \
  >"$nodisplay/stdout" 2>"$nodisplay/stderr") || status=$?
[ "$status" -eq 1 ] || { echo "no display: status $status, not 1"; cat "$nodisplay/stderr"; exit 1; }
grep -q "no display could be opened" "$nodisplay/stderr" || { echo "no display: not said why"; cat "$nodisplay/stderr"; exit 1; }
echo "no display: ended with status 1 and said why"
