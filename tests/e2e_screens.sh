#!/usr/bin/env bash
# End to end through the screens: the real game in a virtual X display, driven
# by xdotool, on a copy of the runtime folder (player data is never touched).
# Main menu -> pack selection -> level selection of a small test pack -> a
# level played to completion with the arrow keys -> CONTINUE -> the best score
# in the pack's hiscore file; then OPTIONS -> SOUNDS -> ON in Settings.ini.
# Screenshots are kept in BUILD/e2e/.
#
# Usage: tests/e2e_screens.sh BUILD_DIR   (run from the repository root)
set -euo pipefail

BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
ROOT=$(pwd)
GAME="$BUILD/tibbit-glenrow-2"
TOOL="$BUILD/glenrow"
SHOTS="$BUILD/e2e"

for need in xvfb-run xdotool import convert; do
  command -v "$need" >/dev/null || { echo "e2e: $need is not installed" >&2; exit 1; }
done
[[ -x "$GAME" && -x "$TOOL" ]] || { echo "e2e: build the game and the tool first" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/glenrow-e2e-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png

# The runtime folder, without any player data. The font is the set-up
# script's link to the system's Comfortaa; made here when it is missing.
cp -rL "$ROOT/Media" "$WORK/Media"
if [[ ! -f "$WORK/Media/Fonts/bbl.ttf" ]]; then
  mkdir -p "$WORK/Media/Fonts"
  ln -sfn /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf "$WORK/Media/Fonts/bbl.ttf"
fi
rm -f "$WORK/Settings.ini" "$WORK/Media/Hiscores/"*.dat
find "$WORK/Media/Levels/User Levels" -mindepth 1 ! -name INFO.txt -delete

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
cd "$WORK"

HOVER_RGB=$(convert Media/Graphics/GUI/Button_Hoover.png -format '%[fx:int(255*p{20,20}.r)] %[fx:int(255*p{20,20}.g)] %[fx:int(255*p{20,20}.b)]' info:)
IDLE_RGB=$(convert Media/Graphics/GUI/Button_Idle.png -format '%[fx:int(255*p{20,20}.r)] %[fx:int(255*p{20,20}.g)] %[fx:int(255*p{20,20}.b)]' info:)

"$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!

fail() {
  echo "e2e: $*" >&2
  [[ -n "${WID:-}" ]] && import -window "$WID" "$SHOTS/failure.png" 2>/dev/null || true
  kill "$PID" 2>/dev/null || true
  cat "$WORK/game.err" >&2 || true
  exit 1
}

# A picture of the game window (the X server is sometimes briefly busy).
shot() {
  for _ in 1 2 3 4 5; do
    import -window "$WID" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "e2e: no screenshot of the window" >&2
  return 1
}

# "r g b" of one pixel of a picture.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

near() {  # near "r g b" "r g b": every channel within 40
  local a=($1) b=($2)
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    ((d < 0)) && d=$((-d))
    ((d > 40)) && return 1
  done
  return 0
}

# Waits until a command succeeds, polling every 0.2 s, for at most $1 seconds.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  while ! "$@"; do
    ((SECONDS < end)) || return 1
    kill -0 "$PID" 2>/dev/null || fail "the game ended early"
    sleep 0.2
  done
}

# Button under the pointer shows its hover image: sampled 140 px left of the
# pointer, inside the 320-px button and clear of its label and the pointer.
hovered() {
  shot "$WORK/probe.png" || return 1
  near "$(pixel "$WORK/probe.png" $(($1 - 140)) "$2")" "$HOVER_RGB"
}

# Moves onto a button, waits until it is shown hovered, clicks it.
press() {
  xdotool mousemove --window "$WID" "$1" "$2"
  wait_for 15 hovered "$1" "$2" || fail "no button at $1,$2 (${3:-})"
  xdotool click 1
  sleep 0.1
}

# Waits until the fade is over (no black bar across the left edge).
settled() {
  shot "$WORK/probe.png" || return 1
  for y in 5 45 105 305 505; do
    [[ "$(pixel "$WORK/probe.png" 2 $y)" == "0 0 0" ]] && return 1
  done
  return 0
}

# Signature of a part of the window: crop WxH+X+Y.
region() {
  shot "$WORK/probe.png" || return 1
  convert "$WORK/probe.png" -crop "$1" +repage -format '%#' info:
}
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

# Whether an idle button is drawn at (x, y) (sampled 140 px to its left).
button_drawn() {
  shot "$WORK/probe.png" || return 1
  near "$(pixel "$WORK/probe.png" $(($1 - 140)) "$2")" "$IDLE_RGB" ||
    near "$(pixel "$WORK/probe.png" $(($1 - 140)) "$2")" "$HOVER_RGB"
}
gone() { ! button_drawn "$@"; }

key() {
  xdotool key --clearmodifiers "$1"
  sleep "${2:-0.5}"
}

# The window, then the end of the logo sequence: the sky reaches the corner.
window_found() { WID=$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1) && [[ -n "$WID" ]]; }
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
for _ in $(seq 50); do
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$PID" 2>/dev/null; then fail "QUIT did not end the game"; fi
wait "$PID" || fail "the game ended with status $?"
echo "e2e: best score and sound option stored"
DRIVE

export SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" "$GAME" "$SHOTS" "$WORK"
echo "e2e: screenshots in $SHOTS"
