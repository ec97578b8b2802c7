#!/usr/bin/env bash
# End to end: three levels in a row from the main menu with Enter, N and the
# arrow keys alone, in the real game window (Xvfb, xdotool), on a copy of the
# runtime folder whose default pack holds three short levels. Each finished
# level's best lands in the pack's hiscore file; after the last level N goes
# back to the level list. The last level is walked with two taps 120 ms apart
# and a third one later: both quick taps must move Tibbit (a tap made while he
# is still walking is kept, not lost). Screenshots are kept in BUILD/e2e-next/.
#
# Usage: tests/e2e_next_level.sh BUILD_DIR   (run from the repository root)
set -euo pipefail

E2E_NAME=e2e-next
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_begin "${1:?usage: $0 BUILD_DIR}" e2e-next
e2e_runtime_folder
# The default pack: two levels of two steps right each, then one of three.
PACK="$WORK/Media/Levels/Tibbit Glenrow 2"
find "$PACK" -mindepth 1 ! -name INFO.txt -delete
printf 'StartText=Two Steps|Two steps to the right.|\n#####\n#P.K#\n#####\n' >"$WORK/short.txt"
printf 'StartText=Three Steps|Three steps to the right.|\n######\n#P..K#\n######\n' >"$WORK/three.txt"
for name in "01 One" "02 Two"; do
  "$TOOL" convert "$WORK/short.txt" "$PACK/$name"
done
"$TOOL" convert "$WORK/three.txt" "$PACK/03 Three"

cat >"$WORK/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
GAME=$1
SHOTS=$2
WORK=$3
E2E_NAME=e2e-next
source "$4"
cd "$WORK"

HOVER_RGB=$(button_rgb Media/Graphics/GUI/Button_Hoover.png)
IDLE_RGB=$(button_rgb Media/Graphics/GUI/Button_Idle.png)

xdotool mousemove 1000 750   # off the window: keys alone
"$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!

wait_for 30 window_found || fail "no game window"
menu_shown() {
  shot "$WORK/probe.png" || return 1
  near "$(pixel "$WORK/probe.png" 260 250)" "$IDLE_RGB" && near "$(pixel "$WORK/probe.png" 260 450)" "$IDLE_RGB"
}
wait_for 30 menu_shown || fail "the main menu never appeared"
xdotool windowfocus "$WID" || true
sleep 0.3
focus() { wait_for 15 hovered "$1" "$2" || fail "no focus on $3"; }
HISCORES="Media/Hiscores/Tibbit Glenrow 2.dat"
stored() { [[ -f $HISCORES ]] && tr -d '\r' <"$HISCORES" | grep -qx "$1=$2"; }

key Down 0.2
focus 400 200 "PLAY!"
key Return
focus 200 160 "level row 1"
wait_for 15 settled || fail "level selection: fade never ended"
key Return
n=1
for level in "01 One" "02 Two" "03 Three"; do
  focus 400 525 "CONTINUE of the info box of $level"
  wait_for 15 settled || fail "$level: fade never ended"
  shot "$SHOTS/$n-info.png"
  key Return
  wait_for 15 gone 400 525 || fail "$level: the info box stayed open"
  if [[ $level == "03 Three" ]]; then
    # Two taps 120 ms apart: the second comes while Tibbit still walks.
    xdotool key --delay 120 Right Right
    sleep 1
    key Right 0.6
    steps=3
  else
    key Right 0.6
    key Right 0.6
    steps=2
  fi
  focus 400 525 "CONTINUE of the completion screen of $level (a lost tap leaves it unfinished)"
  sleep 0.5
  shot "$SHOTS/$n-completed.png"
  key n
  wait_for 10 stored "$level" "$steps" || fail "$level: its best of $steps was not stored"
  n=$((n + 1))
done
# N after the last level: the level list.
a_row_focused() { hovered 200 160 || hovered 200 202 || hovered 200 244; }
wait_for 15 a_row_focused || fail "no level row focused after the last level"
wait_for 15 settled || fail "level list: fade never ended"
shot "$SHOTS/4-list.png"
key Escape
focus 400 200 "PLAY! back in the menu"
key Up
focus 400 450 "QUIT"
key Return
game_ended ""
echo "e2e-next: three levels in a row with Enter and N, two quick taps both taken"
DRIVE

export SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr SDL_RENDER_DRIVER=software
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$WORK/drive.sh" "$GAME" "$SHOTS" "$WORK" "$ROOT/tests/e2e_lib.sh"
echo "e2e-next: screenshots in $SHOTS"
