#!/usr/bin/env bash
# End to end through the screens: the real game in a virtual X display, driven
# by xdotool, on a copy of the runtime folder (player data is never touched).
# Main menu -> pack selection -> level selection of a small test pack -> a
# level played to completion with the arrow keys -> CONTINUE -> the best score
# in the pack's hiscore file; then OPTIONS -> SOUNDS -> ON in Settings.ini.
# Then all of it again, and every option, by keys alone.
# Screenshots are kept in BUILD/e2e/.
#
# Usage: tests/e2e_screens.sh BUILD_DIR   (run from the repository root)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_begin "${1:?usage: $0 BUILD_DIR}" e2e
e2e_runtime_folder

# A small pack whose only level is four steps right: a crystal, then the key.
PACK="$WORK/Media/Levels/A E2E Pack"
mkdir -p "$PACK"
printf 'AUTHOR=Glenrow CI\r\n' >"$PACK/INFO.txt"
cat >"$WORK/walk.txt" <<'LEVEL'
StartText=Test Walk|Four steps to the right.|
#######
#P.*.K#
#######
LEVEL
"$TOOL" convert "$WORK/walk.txt" "$PACK/01 Walk"

# First: an unreadable default pack ends the program with status 1 and the notice.
mkdir -p "$WORK/broken/Media/Levels"
cp -rL "$WORK/Media/Graphics" "$WORK/Media/Sounds" "$WORK/Media/Fonts" "$WORK/broken/Media/"
set +e
(cd "$WORK/broken" && TIBBIT_NOTICE=stderr SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy timeout 20 "$GAME" \
  >"$WORK/broken.out" 2>"$WORK/broken.err")
status=$?
set -e
if [[ $status -ne 1 ]] || ! grep -q "Failed to read level directory!" "$WORK/broken.err"; then
  echo "e2e: a missing default pack gave status $status" >&2
  cat "$WORK/broken.err" >&2
  exit 1
fi
echo "e2e: missing default pack -> notice and exit status 1"

cat >"$WORK/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
GAME=$1
SHOTS=$2
WORK=$3
source "$4"
cd "$WORK"

HOVER_RGB=$(button_rgb Media/Graphics/GUI/Button_Hoover.png)
IDLE_RGB=$(button_rgb Media/Graphics/GUI/Button_Idle.png)

"$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!

MOVES_BOX=150x30+0+568   # "Moves: N" in the status bar
WALL_BOX=80x30+360+245   # the wall row above the player, who stays centred

# One step right: the move counter changes, then the level comes to rest
# (the walls above the player look as they did before the step). Works at
# whatever rate Xvfb manages to draw.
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

# The window, then the end of the logo sequence: the sky reaches the corner.
wait_for 30 window_found || fail "no game window"
# The main menu is up when its SELECT LEVELPACK and QUIT buttons are drawn.
menu_shown() {
  shot "$WORK/probe.png" || return 1
  near "$(pixel "$WORK/probe.png" 260 250)" "$IDLE_RGB" && near "$(pixel "$WORK/probe.png" 260 450)" "$IDLE_RGB"
}
wait_for 30 menu_shown || fail "the main menu never appeared"
xdotool windowfocus "$WID" || true
sleep 0.3

xdotool mousemove --window "$WID" 700 120
sleep 0.5
shot "$SHOTS/01-menu.png"

# Choose the test pack (first in the list), which returns to the main menu.
press 400 250 "SELECT LEVELPACK"
xdotool mousemove --window "$WID" 200 160
wait_for 15 hovered 200 160 || fail "no pack list"
wait_for 15 settled || fail "pack selection: fade never ended"
shot "$SHOTS/02-pack-selection.png"
press 200 160 "pack row 1"

# PLAY! -> the level selection of the test pack.
press 400 200 "PLAY!"
xdotool mousemove --window "$WID" 200 160
wait_for 15 hovered 200 160 || fail "no level list"
wait_for 15 settled || fail "level selection: fade never ended"
shot "$SHOTS/03-level-selection.png"
press 200 160 "level row 1"

# The info box of the level, closed with Enter.
xdotool mousemove --window "$WID" 400 525
wait_for 15 hovered 400 525 || fail "no info box"
wait_for 15 settled || fail "level start: fade never ended"
shot "$SHOTS/04-info-box.png"
xdotool mousemove --window "$WID" 760 100
sleep 0.3
key Return
wait_for 15 gone 400 525 || fail "the info box stayed open"

# Two steps, a look, the pause menu, two more steps.
step_right
step_right
shot "$SHOTS/05-level-in-play.png"
key Escape
xdotool mousemove --window "$WID" 400 350
wait_for 15 hovered 400 350 || fail "no pause menu"
shot "$SHOTS/06-pause-menu.png"
key Escape
xdotool mousemove --window "$WID" 760 100
wait_for 15 gone 400 200 || fail "the pause menu stayed open"
step_right
xdotool key --clearmodifiers Right   # onto the key: the completion screen follows

# The completion screen; CONTINUE stores the best score.
xdotool mousemove --window "$WID" 400 525
wait_for 15 hovered 400 525 || fail "no completion screen"
sleep 1.0
xdotool mousemove --window "$WID" 760 100
sleep 0.3
shot "$SHOTS/07-completion.png"
press 400 525 "CONTINUE"

score_stored() { grep -q $'^01 Walk=4\r$' "Media/Hiscores/A E2E Pack.dat" 2>/dev/null; }
wait_for 10 score_stored || fail "the best score was not stored"
xdotool mousemove --window "$WID" 200 160
wait_for 15 hovered 200 160 || fail "no level list after CONTINUE"
wait_for 15 settled || fail "back in the level selection: fade never ended"
shot "$SHOTS/08-level-selection-best.png"

# Exit -> main menu -> OPTIONS -> SOUNDS -> ON.
press 200 550 "Exit"
wait_for 15 settled || fail "menu: fade never ended"
press 400 300 "OPTIONS"
press 400 200 "SOUNDS"
press 400 200 "ON"
sounds_on() { grep -q $'^SOUNDS=1\r$' Settings.ini 2>/dev/null; }
wait_for 10 sounds_on || fail "SOUNDS=1 not in Settings.ini"
shot "$SHOTS/09-options.png"

# BACK -> QUIT ends the game normally.
press 400 350 "BACK"
press 400 450 "QUIT"
game_ended ""
echo "e2e: best score and sound option stored"

# The same path by keys alone: no mouse event reaches the game from here on.
rm -f "Media/Hiscores/A E2E Pack.dat"
xdotool mousemove 1000 750   # off the window before it opens
"$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!
WID=""
wait_for 30 window_found || fail "keys: no game window"
wait_for 30 menu_shown || fail "keys: the main menu never appeared"
xdotool windowfocus "$WID" || true
sleep 0.3
focus() {  # focus X Y WHAT: the button at (X, Y) shows the focus
  wait_for 15 hovered "$1" "$2" || fail "keys: no focus on $3"
}
key Down 0.2
focus 400 200 "PLAY!"
key Down 0.2
focus 400 250 "SELECT LEVELPACK"
key Return
focus 200 160 "pack row 1"
wait_for 15 settled || fail "keys: pack selection: fade never ended"
shot "$SHOTS/10-keys-pack-selection.png"
key Return
focus 400 200 "PLAY! after the pack"
wait_for 15 settled || fail "keys: menu: fade never ended"
key Return
focus 200 160 "level row 1"
wait_for 15 settled || fail "keys: level selection: fade never ended"
key Return
focus 400 525 "CONTINUE of the info box"
wait_for 15 settled || fail "keys: level start: fade never ended"
shot "$SHOTS/11-keys-info-box.png"
key Return
wait_for 15 gone 400 525 || fail "keys: the info box stayed open"
step_right
key Escape
focus 400 350 "RETURN TO GAME"
shot "$SHOTS/12-keys-pause-menu.png"
key Return
wait_for 15 gone 400 200 || fail "keys: the pause menu stayed open"
step_right
step_right
xdotool key --clearmodifiers Right
focus 400 525 "CONTINUE of the completion screen"
sleep 1.0
key Return
wait_for 10 score_stored || fail "keys: the best score was not stored"
focus 200 160 "level row 1 after CONTINUE"
key Escape
focus 400 200 "PLAY! back in the menu"
wait_for 15 settled || fail "keys: menu: fade never ended"

# Every option: OPTIONS -> SOUNDS -> OFF, SOUNDS -> ON, DISPLAYMODE ->
# FULLSCREEN, then WINDOWED; Esc back a page at a time.
key Down 0.2
key Down 0.2
focus 400 300 "OPTIONS"
key Return
focus 400 200 "SOUNDS"
key Return
focus 400 200 "ON"
key Down
key Return
sounds_off() { grep -q $'^SOUNDS=0\r$' Settings.ini 2>/dev/null; }
wait_for 10 sounds_off || fail "keys: SOUNDS=0 not in Settings.ini"
focus 400 200 "SOUNDS again"
key Return
key Return
wait_for 10 sounds_on || fail "keys: SOUNDS=1 not in Settings.ini"
key Tab
focus 400 250 "DISPLAYMODE"
key Return
focus 400 200 "WINDOWED"
shot "$SHOTS/13-keys-display-mode.png"
key Down
key Return
full_screen() { grep -q $'^FULLSCREEN=1\r$' Settings.ini 2>/dev/null; }
wait_for 10 full_screen || fail "keys: FULLSCREEN=1 not in Settings.ini"
wait_for 30 window_found || fail "keys: no window after FULLSCREEN"
sleep 1.0
xdotool windowfocus "$WID" || true
shot "$SHOTS/14-keys-full-screen.png"
# The new window may take the focus to the button under the pointer: Up
# until DISPLAYMODE shows the focus (at (512, 320) on the full 1024x768 screen).
for _ in 1 2 3 4 5 6 7; do
  hovered 512 320 && break
  key Up
done
hovered 512 320 || fail "keys: no focus on DISPLAYMODE in full screen"
key Return
key Return   # WINDOWED, focused on arrival
windowed() { grep -q $'^FULLSCREEN=0\r$' Settings.ini 2>/dev/null; }
wait_for 10 windowed || fail "keys: FULLSCREEN=0 not in Settings.ini"
wait_for 30 window_found || fail "keys: no window after WINDOWED"
sleep 1.0
xdotool windowfocus "$WID" || true
key Escape
focus 400 200 "PLAY! after Esc"
key Up       # round to QUIT
focus 400 450 "QUIT"
key Return
game_ended "keys: "
echo "e2e: the whole path and every option by keys alone"
DRIVE

# SDL's software renderer: these scripts drive the screens, and a start that
# first tries software OpenGL (tests/game_window.sh covers that choice) once
# showed no window within the wait on a busy machine.
export SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr SDL_RENDER_DRIVER=software
timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" "$GAME" "$SHOTS" "$WORK" "$ROOT/tests/e2e_lib.sh"
echo "e2e: screenshots in $SHOTS"
