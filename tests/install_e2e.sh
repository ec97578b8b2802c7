#!/usr/bin/env bash
# The installed game, end to end: `cmake --install` into a temporary prefix,
# then the installed program started from another folder with HOME and the
# XDG folders in a temporary home, in a virtual X display driven by xdotool.
# A pack dropped into the player's data folder is listed and played to the
# end; the best score lands under $XDG_DATA_HOME, the settings under
# $XDG_CONFIG_HOME, and nothing is written under the prefix or in the working
# folder. Then the window is resized: the picture scales with bars at the
# sides, buttons are clicked at their scaled positions, F11 goes to full
# screen and back to the same window size, which is kept for the next run.
# Before all that: a window that cannot open ends the game with a notice and
# status 1, and an unusable size falls back to an 800 x 600 window.
#
# Usage: tests/install_e2e.sh BUILD_DIR   (run from the repository root)
set -euo pipefail

E2E_NAME=install
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_begin "${1:?usage: $0 BUILD_DIR}" e2e-install cmake

PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log"
GAME="$PREFIX/bin/tibbit-glenrow-2"
[[ -x "$GAME" && -x "$PREFIX/bin/glenrow" && -f "$PREFIX/share/tibbit-glenrow-2/Graphics/Tibbit.png" ]] ||
  { echo "install: the install is incomplete" >&2; cat "$WORK/install.log" >&2; exit 1; }
# What the prefix holds, to prove later that nothing was written there.
snapshot() { (cd "$PREFIX" && find . -printf '%p %s %T@\n' | sort); }
snapshot >"$WORK/prefix.before"

export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/config"
export XDG_DATA_HOME="$HOME/data"
CONFIG="$XDG_CONFIG_HOME/tibbit-glenrow-2"
DATA="$XDG_DATA_HOME/tibbit-glenrow-2"
RUN="$WORK/elsewhere"   # the working folder: no Media/ here
mkdir -p "$HOME" "$RUN"
export SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr

# The tool finds the shipped packs beside itself.
(cd "$RUN" && "$PREFIX/bin/glenrow" check --max-states 1 >"$WORK/check.out" 2>"$WORK/check.err") || true
grep -q "^01 First Steps" "$WORK/check.out" ||
  { echo "install: glenrow check without a path did not list the shipped packs" >&2; cat "$WORK/check.err" >&2; exit 1; }
echo "install: glenrow check finds the shipped packs"

# No window at all: the notice and status 1.
set +e
(cd "$RUN" && SDL_VIDEODRIVER=no-such-driver timeout 30 "$GAME" >"$WORK/nowindow.out" 2>"$WORK/nowindow.err")
status=$?
set -e
if [[ $status -ne 1 ]] || ! grep -q "Could not open the game's window!" "$WORK/nowindow.err"; then
  echo "install: without a window the game gave status $status" >&2
  cat "$WORK/nowindow.err" >&2
  exit 1
fi
echo "install: no window -> notice and exit status 1"

# A pack the player downloaded, dropped into the data folder: one level of
# four steps right, a crystal, then the key. Its name sorts first.
PACK="$DATA/Levels/A Dropped Pack"
mkdir -p "$PACK"
printf 'AUTHOR=Someone Else\r\n' >"$PACK/INFO.txt"
cat >"$WORK/walk.txt" <<'LEVEL'
StartText=Dropped In|Four steps to the right.|
#######
#P.*.K#
#######
LEVEL
"$PREFIX/bin/glenrow" convert "$WORK/walk.txt" "$PACK/01 Walk"
# A size no screen has: the game opens an 800 x 600 window instead.
mkdir -p "$CONFIG"
printf 'GRAPHICSWIDTH=100000\r\n' >"$CONFIG/Settings.ini"

cat >"$WORK/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
GAME=$1 SHOTS=$2 WORK=$3 RUN=$4 CONFIG=$5 DATA=$6 MEDIA=$7
source "$8"
E2E_NAME=install
cd "$RUN"
HOVER_RGB=$(button_rgb "$MEDIA/Graphics/GUI/Button_Hoover.png")
IDLE_RGB=$(button_rgb "$MEDIA/Graphics/GUI/Button_Idle.png")

"$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!

geometry() { xdotool getwindowgeometry "$WID" 2>/dev/null | sed -n 's/.*Geometry: //p'; }
MOVES_BOX=150x30+0+568
WALL_BOX=80x30+360+245
step_right() {
  local moves rest
  moves=$(region $MOVES_BOX)
  rest=$(region $WALL_BOX)
  xdotool key --clearmodifiers Right
  counted() { [[ "$(region $MOVES_BOX)" != "$moves" ]]; }
  at_rest() { [[ "$(region $WALL_BOX)" == "$rest" ]]; }
  wait_for 15 counted || fail "a step right was not taken"
  wait_for 15 at_rest || fail "the player did not come to rest"
}
menu_shown() {
  shot "$WORK/probe.png" || return 1
  near "$(pixel "$WORK/probe.png" 260 250)" "$IDLE_RGB" && near "$(pixel "$WORK/probe.png" 260 450)" "$IDLE_RGB"
}

wait_for 30 window_found || fail "no game window"
wait_for 60 menu_shown || fail "the main menu never appeared"
[[ "$(geometry)" == 800x600 ]] || fail "GRAPHICSWIDTH=100000 gave a $(geometry) window, not 800x600"
xdotool windowfocus "$WID" 2>/dev/null || true
sleep 0.3

# The dropped pack is the first row of the pack list; play its level.
press 400 250 "SELECT LEVELPACK"
xdotool mousemove --window "$WID" 200 160
wait_for 15 hovered 200 160 || fail "no pack list"
wait_for 15 settled || fail "pack selection: fade never ended"
shot "$SHOTS/01-pack-list.png"
press 200 160 "the dropped pack"
press 400 200 "PLAY!"
xdotool mousemove --window "$WID" 200 160
wait_for 15 hovered 200 160 || fail "no level list"
wait_for 15 settled || fail "level selection: fade never ended"
press 200 160 "level row 1"
xdotool mousemove --window "$WID" 400 525
wait_for 15 hovered 400 525 || fail "no info box"
wait_for 15 settled || fail "level start: fade never ended"
xdotool mousemove --window "$WID" 760 100
sleep 0.3
key Return
wait_for 15 gone 400 525 || fail "the info box stayed open"
step_right
step_right
step_right
xdotool key --clearmodifiers Right
xdotool mousemove --window "$WID" 400 525
wait_for 15 hovered 400 525 || fail "no completion screen"
sleep 1.0
press 400 525 "CONTINUE"
score_stored() { grep -q $'^01 Walk=4\r$' "$DATA/Hiscores/A Dropped Pack.dat" 2>/dev/null; }
wait_for 10 score_stored || fail "the best score is not under XDG_DATA_HOME"
xdotool mousemove --window "$WID" 200 160
wait_for 15 hovered 200 160 || fail "no level list after CONTINUE"
wait_for 15 settled || fail "back in the level selection: fade never ended"
press 200 550 "Exit"
wait_for 15 settled || fail "menu: fade never ended"
press 400 300 "OPTIONS"
press 400 200 "SOUNDS"
press 400 200 "ON"
sounds() { grep -q $'^SOUNDS='"$1"$'\r$' "$CONFIG/Settings.ini" 2>/dev/null; }
wait_for 10 sounds 1 || fail "SOUNDS=1 is not under XDG_CONFIG_HOME"
press 400 350 "BACK"
echo "install: dropped pack played; best and settings in the XDG folders"

# Resized to 1200 x 720 the 800 x 600 picture scales by 1.2 to 960 x 720,
# with bars of 120 px at the sides: a game point (x, y) is at (120 + 1.2x, 1.2y).
# (Moved to the corner first, so the whole window is on the screen and in the shots.)
xdotool windowmove "$WID" 0 0
xdotool windowsize "$WID" 1200 720
resized() { [[ "$(geometry)" == 1200x720 ]]; }
wait_for 15 resized || fail "the window did not take the size 1200x720 (it is $(geometry))"
at() { echo $((120 + $1 * 6 / 5)) $(($2 * 6 / 5)); }
scaled_hovered() {  # X Y in game points: the button there shows its hover image
  shot "$WORK/probe.png" || return 1
  near "$(pixel "$WORK/probe.png" $(at $(($1 - 140)) "$2"))" "$HOVER_RGB"
}
scaled_press() {
  xdotool mousemove --window "$WID" $(at "$1" "$2")
  wait_for 15 scaled_hovered "$1" "$2" || fail "no button at the scaled position of $1,$2 ($3)"
  xdotool click 1
  sleep 0.1
}
bars() {
  shot "$WORK/probe.png" || return 1
  [[ "$(pixel "$WORK/probe.png" 20 360)" == "0 0 0" && "$(pixel "$WORK/probe.png" 1180 360)" == "0 0 0" ]]
}
wait_for 15 bars || fail "no black bars beside the scaled picture"
scaled_press 400 300 "OPTIONS"
scaled_press 400 200 "SOUNDS"
xdotool mousemove --window "$WID" $(at 400 250)
wait_for 15 scaled_hovered 400 250 || fail "no OFF button at its scaled position"
sleep 0.5
shot "$SHOTS/02-resized.png"
xdotool click 1
wait_for 10 sounds 0 || fail "the click at the scaled OFF did not store SOUNDS=0"
scaled_press 400 350 "BACK"
echo "install: resized window scales, and clicks land on the scaled buttons"

# F11: full screen (stored), then back to the same window size.
key F11
full() { grep -q $'^FULLSCREEN=1\r$' "$CONFIG/Settings.ini" 2>/dev/null && window_found && [[ "$(geometry)" == 1280x1024 ]]; }
wait_for 20 full || fail "F11 did not switch to full screen"
xdotool windowfocus "$WID" 2>/dev/null || true
sleep 0.3
key F11
windowed() { grep -q $'^FULLSCREEN=0\r$' "$CONFIG/Settings.ini" 2>/dev/null && window_found && [[ "$(geometry)" == 1200x720 ]]; }
wait_for 20 windowed || fail "F11 did not come back to the 1200x720 window (it is $(geometry))"
xdotool windowfocus "$WID" 2>/dev/null || true
echo "install: F11 to full screen and back to the same window"

scaled_press 400 450 "QUIT"
game_ended ""
grep -q $'^WINDOWWIDTH=1200\r$' "$CONFIG/Settings.ini" && grep -q $'^WINDOWHEIGHT=720\r$' "$CONFIG/Settings.ini" ||
  fail "the window's size was not kept in Settings.ini"

# The next run opens at the kept size.
"$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!
WID=""
wait_for 30 window_found || fail "second run: no window"
kept() { [[ "$(geometry)" == 1200x720 ]]; }
wait_for 15 kept || fail "second run: the window is $(geometry), not the kept 1200x720"
# Left Ctrl + X until it ends (the logo sequence reads no keys).
for _ in $(seq 150); do
  kill -0 "$PID" 2>/dev/null || break
  xdotool windowfocus "$WID" 2>/dev/null || true
  xdotool keydown Control_L key x keyup Control_L 2>/dev/null || true
  sleep 0.4
done
game_ended "second run: "
echo "install: the window opens at its kept size"
DRIVE

timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$WORK/drive.sh" "$GAME" "$SHOTS" "$WORK" "$RUN" \
  "$CONFIG" "$DATA" "$PREFIX/share/tibbit-glenrow-2" "$ROOT/tests/e2e_lib.sh"

snapshot >"$WORK/prefix.after"
diff -u "$WORK/prefix.before" "$WORK/prefix.after" >&2 || { echo "install: something was written under the prefix" >&2; exit 1; }
[[ -z "$(ls -A "$RUN")" ]] || { echo "install: files were written into the working folder: $(ls -A "$RUN")" >&2; exit 1; }
echo "install: nothing written under the prefix or in the working folder; screenshots in $SHOTS"
