#!/usr/bin/env bash
# The game ends when it should, on a real X server that this script starts
# and stops itself (Xvfb): when the display goes away (in a window and in
# full screen) within two seconds, and on SIGTERM or SIGINT within two
# seconds wherever it is (the start-up logo, the menu), keeping the settings
# file whole. Settings the desktop cannot show (8192 x 8192, a refresh rate
# of 1) fall back to an 800 x 600 window at 60 Hz instead of a start-up that
# takes minutes.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
game="$build/tibbit-glenrow-2"
[ -x "$game" ] || { echo "no game binary at $game"; exit 1; }
media="$(pwd)/Media"
work="$(mktemp -d)"
xpid=""
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_x() {  # a free display number, its server started
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 50); do
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && { display=":$n"; return 0; }
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xpid" 2>/dev/null || true
  done
  echo "no X server could be started"; exit 1
}

# Milliseconds since the epoch.
now() { date +%s%3N; }

# Waits up to $1 ms for the game to end; its status in $status, the time it took in $took.
ended_within() {
  local limit=$1 from
  from=$(now)
  while kill -0 "$gpid" 2>/dev/null; do
    if (($(now) - from > limit)); then took=$(($(now) - from)); return 1; fi
    sleep 0.02
  done
  took=$(($(now) - from))
  status=0
  wait "$gpid" || status=$?
  gpid=""
  return 0
}

run_case() {  # name, settings, when (logo|menu), how (kill-x|term|int), expected status ("any" for any)
  local name=$1 settings=$2 when=$3 how=$4 expect=$5
  local run="$work/$name"
  mkdir -p "$run"
  ln -s "$media" "$run/Media"
  printf '%s' "$settings" > "$run/Settings.ini"
  printf '%s' "$settings" > "$run/settings.before"
  start_x
  (cd "$run" && DISPLAY=$display SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr exec "$game" >"$run/out" 2>"$run/err") &
  gpid=$!
  local window=""
  # Up to 30 s, as the other window checks wait: a loaded machine starts slowly.
  for _ in $(seq 300); do
    window=$(DISPLAY=$display xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$name: no game window"; cat "$run/err"; exit 1; }
  if [ "$when" = menu ]; then sleep 8; else sleep 0.5; fi
  kill -0 "$gpid" 2>/dev/null || { echo "$name: the game ended before the $how"; cat "$run/err"; exit 1; }
  geometry=$(DISPLAY=$display xdotool getwindowgeometry "$window" 2>/dev/null | grep -o 'Geometry: .*' || true)
  case "$how" in
    kill-x) kill "$xpid"; wait "$xpid" 2>/dev/null || true; xpid="" ;;
    term) kill -TERM "$gpid" ;;
    int) kill -INT "$gpid" ;;
  esac
  if ! ended_within 2000; then
    echo "$name: still running $took ms after the $how"; cat "$run/err"; exit 1
  fi
  if [ "$expect" != any ] && [ "$status" -ne "$expect" ]; then
    echo "$name: ended with status $status, not $expect"; cat "$run/err"; exit 1
  fi
  if ! cmp -s "$run/Settings.ini" "$run/settings.before" && [ "$how" != kill-x ]; then
    echo "$name: the settings file changed: $(cat "$run/Settings.ini")"; exit 1
  fi
  [ -n "$xpid" ] && { kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; xpid=""; }
  echo "$name: ended $took ms after the $how with status $status ($geometry)"
  last_geometry=$geometry
}

run_case lost-display-window $'SOUNDS=0\r\n' menu kill-x any
run_case lost-display-full-screen $'FULLSCREEN=1\r\n' menu kill-x any
run_case term-in-menu $'SOUNDS=0\r\n' menu term 0
run_case int-in-full-screen $'FULLSCREEN=1\r\n' menu int 0
run_case term-in-logo $'SOUNDS=0\r\n' logo term 0
run_case huge-and-slow-settings $'GRAPHICSWIDTH=8192\r\nGRAPHICSHEIGHT=8192\r\nREFRESHRATE=1\r\n' menu term 0
[ "$last_geometry" = "Geometry: 800x600" ] || { echo "8192 x 8192 did not fall back to 800 x 600: $last_geometry"; exit 1; }
