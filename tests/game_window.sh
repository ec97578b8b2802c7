#!/usr/bin/env bash
# The real game in a real X window (Xvfb): it opens an 800 x 600 window, shows
# the maker's logo fading in from white, and left Ctrl + X (or, before any
# screen exists, the end of start-up) closes it with exit code 0.
set -euo pipefail
build="${1:?build folder}"
game="$build/tibbit-glenrow-2"
[ -x "$game" ] || { echo "no game binary at $game"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/inside.sh" <<'INSIDE'
set -u
game="$1"; work="$2"
"$game" > "$work/stdout" 2> "$work/stderr" &
pid=$!
window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no game window appeared"; kill "$pid" 2>/dev/null; exit 1; }
xdotool getwindowgeometry "$window" > "$work/geometry"
sleep 2.5   # into the logo sequence
import -window root "$work/logo.png"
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

status=0
SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$work/inside.sh" "$game" "$work" || status=$?
cat "$work/stderr" >&2 || true
[ "$status" -eq 0 ] || { echo "game run failed with status $status"; exit 1; }

grep -q "Geometry: 800x600" "$work/geometry" || { echo "window is not 800x600:"; cat "$work/geometry"; exit 1; }
# The logo frame is mostly white, with some darker logo pixels in the middle.
mean="$(convert "$work/logo.png" -crop 800x600+112+84 -colorspace Gray -format '%[fx:mean]' info:)"
awk -v m="$mean" 'BEGIN { exit !(m > 0.80 && m < 0.999) }' || { echo "logo frame looks wrong (mean $mean)"; exit 1; }
echo "window 800x600, logo frame mean brightness $mean"
