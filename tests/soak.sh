#!/usr/bin/env bash
# Soak: the real game in a virtual X display under random keys, clicks and
# drags, hints asked for (H), switches between window and full screen (F11)
# and window resizes for a while, on a copy of the runtime folder (player data is never
# touched). Not part of ctest; run it by hand:
#
#   tests/soak.sh BUILD_DIR [MINUTES]        (from the repository root; 10 minutes by default)
#
# Every few seconds it samples the game's resident memory and looks at the
# window. It fails when the game ends (crash or any exit), when the picture
# stays the same for 10 s although input keeps arriving (a hang: every screen
# moves its clouds or the pointer, or shows typed text; a still picture gets
# input that changes every screen before it counts), or when the memory
# grows beyond what the undo history may take (SOAK_MAX_GROWTH_MB, by default
# 48 MB plus 8 MB per 10 minutes). Left Ctrl + X and the window's close are
# never used, nor a click on the main menu's QUIT; should the keys reach QUIT
# through the menu's focus, the game is started again (counted as a quit, the
# memory judged per run). Figures go to standard output; the
# memory samples to BUILD_DIR/soak/rss.tsv, pictures to BUILD_DIR/soak/.
set -euo pipefail

BUILD=$(cd "${1:?usage: $0 BUILD_DIR [MINUTES]}" && pwd)
MINUTES=${2:-10}
ROOT=$(pwd)
GAME="$BUILD/tibbit-glenrow-2"
OUT="$BUILD/soak"

for need in xvfb-run xdotool import; do
  command -v "$need" >/dev/null || { echo "soak: $need is not installed" >&2; exit 1; }
done
[[ -x "$GAME" ]] || { echo "soak: build the game first" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/glenrow-soak-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/rss.tsv

cp -rL "$ROOT/Media" "$WORK/Media"
if [[ ! -f "$WORK/Media/Fonts/bbl.ttf" ]]; then
  mkdir -p "$WORK/Media/Fonts"
  ln -sfn /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf "$WORK/Media/Fonts/bbl.ttf"
fi
rm -f "$WORK/Settings.ini" "$WORK/Media/Hiscores/"*.dat

cat >"$WORK/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
GAME=$1 OUT=$2 WORK=$3 MINUTES=$4
cd "$WORK"

fail() {
  echo "soak: FAILED: $*" >&2
  import -window root "$OUT/failure.png" 2>/dev/null || true
  tail -20 "$WORK/game.err" >&2 || true
  kill "$PID" 2>/dev/null || true
  exit 1
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$PID/status" 2>/dev/null; }
picture() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32; }
# The main menu's page shows buttons at y 250 and 450 (idle or hovered).
button_at() {
  local rgb
  rgb=$(convert "$WORK/probe.png" -format "%[fx:int(255*p{260,$1}.r)] %[fx:int(255*p{260,$1}.g)] %[fx:int(255*p{260,$1}.b)]" info:)
  [[ "$rgb" == "$IDLE_RGB" || "$rgb" == "$HOVER_RGB" ]]
}
main_menu_shown() {
  import -window root "$WORK/probe.png" 2>/dev/null || return 1
  button_at 250 && button_at 450
}
button_rgb() { convert "$1" -format '%[fx:int(255*p{20,20}.r)] %[fx:int(255*p{20,20}.g)] %[fx:int(255*p{20,20}.b)]' info:; }
IDLE_RGB=$(button_rgb Media/Graphics/GUI/Button_Idle.png)
HOVER_RGB=$(button_rgb Media/Graphics/GUI/Button_Hoover.png)

# Starts the game and waits for its window and the end of the logo sequence.
launch() {
  # Notices go to standard error instead of a box that would wait for a click.
  TIBBIT_NOTICE=stderr SDL_AUDIODRIVER=dummy "$GAME" >>"$WORK/game.out" 2>>"$WORK/game.err" &
  PID=$!
  WID=""
  for _ in $(seq 150); do
    WID=$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1)
    [[ -n "$WID" ]] && break
    kill -0 "$PID" 2>/dev/null || fail "the game ended before its window opened"
    sleep 0.2
  done
  [[ -n "$WID" ]] || fail "no game window"
  sleep 8
  xdotool windowfocus "$WID" 2>/dev/null || true
  start_rss=""
  last_rss=""
}

launch
first_rss=""
quits=0
worst_growth=0
KEYS=(Up Down Left Right Up Down Left Right Up Down Left Right Return Escape space BackSpace
      r s l n a b c 1 2 Prior Next Home h h)
switches=0
resizes=0
end=$((SECONDS + MINUTES * 60))
next_sample=$SECONDS
last_change=$SECONDS
last_picture=""
peak_rss=0
samples=0
actions=0
RANDOM=$$

while ((SECONDS < end)); do
  if ! kill -0 "$PID" 2>/dev/null; then
    wait "$PID"
    status=$?
    # The keys can reach the main menu's QUIT through its keyboard focus; a
    # clean end is no fault: the growth of that run counts, and a new one starts.
    ((status == 0)) || fail "the game ended with status $status after $actions actions"
    quits=$((quits + 1))
    growth=$((${last_rss:-0} - ${start_rss:-0}))
    ((growth > worst_growth)) && worst_growth=$growth
    launch
    last_change=$SECONDS
    continue
  fi
  # A burst of input: keys, clicks, drags; never the QUIT button's box
  # (x 240..560, y 430..470), never Ctrl.
  for _ in 1 2 3 4; do
    x=$((RANDOM % 800)) y=$((RANDOM % 600))
    if ((x >= 230 && x <= 570 && y >= 420 && y <= 480)); then y=$((y - 80)); fi
    case $((RANDOM % 12)) in
      0 | 1 | 2 | 3)
        key=${KEYS[RANDOM % ${#KEYS[@]}]}
        # Enter or Space on the main menu may press its QUIT through the focus.
        if [[ "$key" == Return || "$key" == space ]] && main_menu_shown; then key=Escape; fi
        xdotool key "$key" ;;
      4) xdotool keydown "${KEYS[RANDOM % 4]}" sleep 0.$((RANDOM % 9 + 1)) keyup Up keyup Down keyup Left keyup Right ;;
      5 | 6) xdotool mousemove --window "$WID" "$x" "$y" click $((RANDOM % 3 == 0 ? 3 : 1)) ;;
      7) xdotool mousemove --window "$WID" "$x" "$y" mousedown 1 mousemove --window "$WID" $(((x + 37) % 800)) $(((y + 23) % 420)) mouseup 1 ;;
      8)
        # Now and then between window and full screen; the window may have
        # been made anew, so it is looked up again.
        if ((RANDOM % 6 == 0)); then
          xdotool key F11
          switches=$((switches + 1))
          sleep 0.5
          WID=$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1)
          [[ -n "$WID" ]] || fail "no game window after switching full screen"
          xdotool windowfocus "$WID" 2>/dev/null || true
        fi ;;
      9)
        if ((RANDOM % 3 == 0)); then
          xdotool windowsize "$WID" $((320 + RANDOM % 480)) $((240 + RANDOM % 360)) 2>/dev/null || true
          resizes=$((resizes + 1))
        fi ;;
      *) xdotool mousemove --window "$WID" "$x" "$y" ;;
    esac
    actions=$((actions + 1))
  done
  sleep 0.2
  if ((SECONDS >= next_sample)); then
    next_sample=$((SECONDS + 5))
    rss=$(rss_kb)
    [[ -n "$rss" ]] || continue
    [[ -n "$start_rss" ]] || start_rss=$rss
    [[ -n "$first_rss" ]] || first_rss=$rss
    last_rss=$rss
    ((rss > peak_rss)) && peak_rss=$rss
    samples=$((samples + 1))
    printf '%s\t%s\n' "$SECONDS" "$rss" >>"$OUT/rss.tsv"
    now=$(picture)
    if [[ "$now" != "$last_picture" ]]; then
      last_picture=$now
      last_change=$SECONDS
    elif ((SECONDS - last_change >= 10)); then
      fail "the picture has not changed for $((SECONDS - last_change)) s (hang) after $actions actions"
    elif ((SECONDS - last_change >= 4)); then
      # A still screen is no hang yet (a name prompt that is full): input
      # that changes every screen of a running game. The pointer moves;
      # Backspace shortens a typed name or undoes (the random letters fill an
      # empty name).
      # The window is looked up and focused again first: after a switch or a
      # resize an old id or a lost focus would keep the input from the game.
      WID=$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1)
      [[ -n "$WID" ]] && xdotool windowfocus "$WID" 2>/dev/null
      xdotool mousemove $((RANDOM % 800)) $((RANDOM % 400)) key BackSpace
    fi
  fi
done

end_rss=$(rss_kb)
import -window root "$OUT/end.png" 2>/dev/null || true
kill "$PID"
wait "$PID" 2>/dev/null
allowed=$((${SOAK_MAX_GROWTH_MB:-$((48 + 8 * MINUTES / 10))} * 1024))
growth=$((end_rss - ${start_rss:-$end_rss}))
((growth > worst_growth)) && worst_growth=$growth
echo "soak: ${MINUTES} min, $actions actions ($switches full-screen switches, $resizes resizes), $samples samples, $quits quits through the menu:" \
  "resident memory at start $((first_rss / 1024)) MB, at end $((end_rss / 1024)) MB, peak $((peak_rss / 1024)) MB;" \
  "the most one run grew: $((worst_growth / 1024)) MB (allowed $((allowed / 1024)) MB)"
((worst_growth <= allowed)) || { echo "soak: FAILED: memory grew beyond the undo history's share" >&2; exit 1; }
echo "soak: passed"
DRIVE
chmod +x "$WORK/drive.sh"
xvfb-run -a -s "-screen 0 800x600x24" "$WORK/drive.sh" "$GAME" "$OUT" "$WORK" "$MINUTES"
