#!/usr/bin/env bash
# End to end through the level editor: the real game in a virtual X display,
# driven by xdotool, on a copy of the runtime folder (player data is never
# touched). Main menu -> LEVEL EDITOR -> paint floor (a stroke), a player
# start and a key, erase a stray tile -> save under a typed name (case kept)
# -> clear -> load it back from the list of saved levels -> EXIT -> the "User Levels" pack -> PLAY! -> the level played
# to completion with the arrow keys -> CONTINUE -> the best score on disk.
# Screenshots of the editor and both prompts are kept in BUILD/e2e/.
#
# Usage: tests/e2e_editor.sh BUILD_DIR   (run from the repository root)
set -euo pipefail

BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
ROOT=$(pwd)
GAME="$BUILD/tibbit-glenrow-2"
SHOTS="$BUILD/e2e"

for need in xvfb-run xdotool import convert od; do
  command -v "$need" >/dev/null || { echo "e2e editor: $need is not installed" >&2; exit 1; }
done
[[ -x "$GAME" ]] || { echo "e2e editor: build the game first" >&2; exit 1; }
[[ -d "$ROOT/Media/Levels/User Levels" ]] || { echo "e2e editor: run from the repository root" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/glenrow-e2e-editor-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
rm -f "$SHOTS"/editor-*.png

# The runtime folder without player data: only the default pack (the game
# needs it) and an empty User Levels pack, so "User Levels" is the second row.
source "$ROOT/tests/e2e_lib.sh"
e2e_runtime_folder
find "$WORK/Media/Levels" -mindepth 1 -maxdepth 1 ! -name "Tibbit Glenrow 2" ! -name "User Levels" \
  -exec rm -rf {} +

cat >"$WORK/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
GAME=$1
SHOTS=$2
WORK=$3
cd "$WORK"
NAME="My Level 1"
LEVEL="Media/Levels/User Levels/$NAME"

E2E_NAME="e2e editor"
E2E_FAILURE_SHOT=editor-failure.png
E2E_PRESS_WAIT=20
source "$4"
HOVER_RGB=$(button_rgb Media/Graphics/GUI/Button_Hoover.png)

"$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!

step() { echo "e2e editor: [${SECONDS}s] $*"; }

# Grid cells and palette entries of the editor, in window pixels.
cell_x() { echo $((110 + 20 * $1)); }
cell_y() { echo $((30 + 20 * $1)); }
PALETTE_X=750
GRASS_Y=40
KEY_Y=320
PLAYER_Y=440

# Holds a mouse button where the pointer is for a few frames. The game may
# run slowly in a busy virtual display, so every press is held long enough.
hold() {
  xdotool mousedown "$1"
  sleep 0.35
  xdotool mouseup "$1"
  sleep 0.15
}
select_entry() {
  xdotool mousemove --window "$WID" "$PALETTE_X" "$1"
  sleep 0.2
  hold 1
}
paint() {
  xdotool mousemove --window "$WID" "$(cell_x "$1")" "$(cell_y "$2")"
  sleep 0.2
  hold "${3:-1}"
}

type_key() {
  xdotool key --clearmodifiers "$1"
  sleep 0.25
}
# Typed as the keyboard types it, Shift and all: the name keeps its case.
type_name() {
  xdotool type --delay 150 "$1"
  sleep 0.2
}

# An empty grid cell far from the level tells the screens apart: the editor
# shows the background there under three faint white squares (alpha 0.1
# each), a prompt shows the bare background.
EMPTY_X=$(cell_x 25)
EMPTY_Y=$(cell_y 20)
empty_cell_rgb() {  # empty_cell_rgb X Y: an empty cell's colour at (X, Y)
  pixel Media/Graphics/Background.png "$1" "$2" |
    awk '{ for (i = 1; i <= 3; i++) printf "%d ", $i * 0.729 + 255 * 0.271 + 0.5 }'
}
BACKGROUND_RGB=$(pixel Media/Graphics/Background.png "$EMPTY_X" "$EMPTY_Y")
EMPTY_CELL_RGB=$(empty_cell_rgb "$EMPTY_X" "$EMPTY_Y")
cell_shows() {  # cell_shows X Y "r g b"
  shot "$WORK/probe.png"
  near "$(pixel "$WORK/probe.png" "$1" "$2")" "$3" 6
}
editor_shown() { cell_shows "$EMPTY_X" "$EMPTY_Y" "$EMPTY_CELL_RGB"; }
prompt_shown() { cell_shows "$EMPTY_X" "$EMPTY_Y" "$BACKGROUND_RGB"; }

# The window, then the end of the logo sequence: the sky reaches the corner.
wait_for 30 window_found || fail "no game window"
menu_shown() {
  shot "$WORK/probe.png"
  local corner
  corner=$(pixel "$WORK/probe.png" 5 5)
  [[ "$corner" != "255 255 255" && "$corner" != "0 0 0" ]]
}
wait_for 40 menu_shown || fail "the main menu never appeared"
xdotool windowfocus "$WID" || true
sleep 0.3

step "main menu"
# LEVEL EDITOR opens an empty grid.
press 400 350 "LEVEL EDITOR"
xdotool mousemove --window "$WID" 90 530
wait_for 20 editor_shown || fail "the editor never appeared"
wait_for 20 settled || fail "editor: fade never ended"

step "editor open"
# Floor as one stroke from column 5 to 9 on row 5, then erase the last one.
select_entry "$GRASS_Y"
xdotool mousemove --window "$WID" "$(cell_x 5)" "$(cell_y 5)"
sleep 0.2
xdotool mousedown 1
for column in 5 6 7 8 9; do
  xdotool mousemove --window "$WID" "$(cell_x $column)" "$(cell_y 5)"
  sleep 0.35
done
xdotool mouseup 1
sleep 0.15
paint 9 5 3 # the right button erases on the selected layer
select_entry "$PLAYER_Y"
paint 5 5
select_entry "$KEY_Y"
paint 8 5
xdotool mousemove --window "$WID" "$PALETTE_X" "$KEY_Y"
sleep 0.5
shot "$SHOTS/editor-painted.png"

step "painted"
# S: the save prompt, empty for a new level.
xdotool mousemove --window "$WID" 90 530
type_key s
wait_for 10 prompt_shown || fail "no save prompt"
type_name "$NAME"
sleep 0.3
shot "$SHOTS/editor-save-prompt.png"
type_key Return
saved() { [[ -f "$LEVEL" ]]; }
wait_for 10 saved || fail "no level file was saved"
wait_for 10 editor_shown || fail "the editor did not come back after saving"

step "saved"
# N clears the grid (the level is saved: nothing is asked); L lists the
# saved levels, and Enter loads the first, the only one.
type_key n
KEY_CELL_X=$(cell_x 8)
KEY_CELL_Y=$(cell_y 5)
KEY_CELL_EMPTY_RGB=$(empty_cell_rgb "$KEY_CELL_X" "$KEY_CELL_Y")
key_cell_empty() { cell_shows "$KEY_CELL_X" "$KEY_CELL_Y" "$KEY_CELL_EMPTY_RGB"; }
wait_for 10 key_cell_empty || fail "N did not clear the grid"
type_key l
wait_for 10 prompt_shown || fail "no load list"
sleep 0.3
shot "$SHOTS/editor-load-prompt.png"
type_key Return
wait_for 10 editor_shown || fail "the editor did not come back after loading"
key_cell_painted() { ! key_cell_empty; }
wait_for 10 key_cell_painted || fail "the loaded level is not shown"
shot "$SHOTS/editor-loaded.png"

step "loaded back"
# EXIT -> main menu -> SELECT LEVELPACK -> "User Levels" (second row) -> PLAY!
press 260 560 "EXIT"
wait_for 20 settled || fail "menu: fade never ended"
press 400 250 "SELECT LEVELPACK"
xdotool mousemove --window "$WID" 200 202
wait_for 20 hovered 200 202 || fail "no second pack row"
wait_for 20 settled || fail "pack selection: fade never ended"
press 200 202 "User Levels"
wait_for 20 settled || fail "menu after the pack choice: fade never ended"
press 400 200 "PLAY!"
xdotool mousemove --window "$WID" 200 160
wait_for 20 hovered 200 160 || fail "no level row"
wait_for 20 settled || fail "level selection: fade never ended"
shot "$SHOTS/editor-level-selection.png"
press 200 160 "level row 1"

step "level started"
# The level has no StartText, so play begins at once: three steps right to
# the key. A press made while the player is still moving is not taken, so
# keep pressing until the completion screen shows its CONTINUE button.
xdotool mousemove --window "$WID" 400 525
wait_for 20 settled || fail "level start: fade never ended"
completed() { hovered 400 525; }
for _ in $(seq 12); do
  completed && break
  type_key Right
  sleep 1.5
done
wait_for 20 completed || fail "the level was not completed"
sleep 1.0
shot "$SHOTS/editor-level-completed.png"
press 400 525 "CONTINUE"

score_stored() { grep -q "^$NAME=3"$'\r'"\?$" "Media/Hiscores/User Levels.dat" 2>/dev/null; }
wait_for 10 score_stored || {
  cat "Media/Hiscores/User Levels.dat" >&2 2>/dev/null || true
  fail "the best score of 3 moves was not stored"
}

if grep -E "Unable to create|Couldnt load" "$WORK/game.err" >&2; then fail "a level file message was shown"; fi

# Ends the game with left Ctrl + X, asking again until it has ended.
for _ in $(seq 40); do
  kill -0 "$PID" 2>/dev/null || break
  xdotool windowfocus "$WID" 2>/dev/null || true
  xdotool keydown Control_L
  sleep 0.2
  xdotool key x
  sleep 0.2
  xdotool keyup Control_L
  sleep 0.5
done
kill -0 "$PID" 2>/dev/null && fail "left Ctrl + X did not end the game"
wait "$PID" || fail "the game ended with status $?"
DRIVE

# SDL's software renderer: these scripts drive the screens, and a start that
# first tries software OpenGL (tests/game_window.sh covers that choice) once
# showed no window within the wait on a busy machine.
export SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr SDL_RENDER_DRIVER=software
timeout 420 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" "$GAME" "$SHOTS" "$WORK" "$ROOT/tests/e2e_lib.sh"

# The saved level: exactly 2250 bytes, holding only the painted cells.
LEVEL="$WORK/Media/Levels/User Levels/My Level 1"
size=$(stat -c %s "$LEVEL")
[[ "$size" -eq 2250 ]] || { echo "e2e editor: the saved level has $size bytes" >&2; exit 1; }
byte() { od -An -tu1 -j "$1" -N1 "$LEVEL" | tr -d ' '; }
# Ground: floor in columns 5 to 8 of row 5 (byte column * 25 + row); the
# erased column 9 is empty. Objects: the key at (8, 5). Markers: the start.
for check in "130 1" "155 1" "180 1" "205 1" "230 0" "955 6" "1630 2"; do
  set -- $check
  [[ "$(byte "$1")" == "$2" ]] || { echo "e2e editor: byte $1 of the level is $(byte "$1"), not $2" >&2; exit 1; }
done
nonzero=$(tr -d '\000' <"$LEVEL" | wc -c)
[[ "$nonzero" -eq 6 ]] || { echo "e2e editor: the level holds $nonzero painted cells, not 6" >&2; exit 1; }
echo "e2e editor: level painted, saved (2250 bytes), loaded, played; best score 3 stored"
echo "e2e editor: screenshots in $SHOTS"
