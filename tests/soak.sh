#!/usr/bin/env bash
# Soak: the real game in a virtual X display under random keys, clicks and
# drags for a while, on a copy of the runtime folder (player data is never
# touched). Not part of ctest; run it by hand:
#
#   tests/soak.sh BUILD_DIR [MINUTES]        (from the repository root; 10 minutes by default)
#
# Every few seconds it samples the game's resident memory and looks at the
# window. It fails when the game ends (crash or any exit), when the picture
# stays the same for 10 s although input keeps arriving (a hang: every screen
# moves its clouds or the pointer, or shows typed text), or when the memory
# grows beyond what the undo history may take (SOAK_MAX_GROWTH_MB, by default
# 48 MB plus 8 MB per 10 minutes). Left Ctrl + X, the window's close and the
# main menu's QUIT button are never used. Figures go to standard output; the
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
# Notices go to standard error instead of a box that would wait for a click.
TIBBIT_NOTICE=stderr SDL_AUDIODRIVER=dummy "$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
PID=$!

fail() {
  echo "soak: FAILED: $*" >&2
  import -window root "$OUT/failure.png" 2>/dev/null || true
  tail -20 "$WORK/game.err" >&2 || true
  kill "$PID" 2>/dev/null || true
  exit 1
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$PID/status" 2>/dev/null; }
picture() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32; }

for _ in $(seq 150); do
  WID=$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1)
  [[ -n "$WID" ]] && break
  kill -0 "$PID" 2>/dev/null || fail "the game ended before its window opened"
  sleep 0.2
done
[[ -n "${WID:-}" ]] || fail "no game window"
sleep 8  # the logo sequence
xdotool windowfocus "$WID" 2>/dev/null || true

KEYS=(Up Down Left Right Up Down Left Right Up Down Left Right Return Escape space BackSpace
      r s l n a b c 1 2 Prior Next Home)
end=$((SECONDS + MINUTES * 60))
next_sample=$SECONDS
last_change=$SECONDS
last_picture=""
start_rss=""
peak_rss=0
samples=0
actions=0
RANDOM=$$

while ((SECONDS < end)); do
  kill -0 "$PID" 2>/dev/null || { wait "$PID"; fail "the game ended with status $? after $actions actions"; }
  # A burst of input: keys, clicks, drags; never the QUIT button's box
  # (x 240..560, y 430..470), never Ctrl.
  for _ in 1 2 3 4; do
    x=$((RANDOM % 800)) y=$((RANDOM % 600))
    if ((x >= 230 && x <= 570 && y >= 420 && y <= 480)); then y=$((y - 80)); fi
    case $((RANDOM % 10)) in
      0 | 1 | 2 | 3) xdotool key "${KEYS[RANDOM % ${#KEYS[@]}]}" ;;
      4) xdotool keydown "${KEYS[RANDOM % 4]}" sleep 0.$((RANDOM % 9 + 1)) keyup Up keyup Down keyup Left keyup Right ;;
      5 | 6) xdotool mousemove --window "$WID" "$x" "$y" click $((RANDOM % 3 == 0 ? 3 : 1)) ;;
      7) xdotool mousemove --window "$WID" "$x" "$y" mousedown 1 mousemove --window "$WID" $(((x + 37) % 800)) $(((y + 23) % 420)) mouseup 1 ;;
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
    ((rss > peak_rss)) && peak_rss=$rss
    samples=$((samples + 1))
    printf '%s\t%s\n' "$SECONDS" "$rss" >>"$OUT/rss.tsv"
    now=$(picture)
    if [[ "$now" != "$last_picture" ]]; then
      last_picture=$now
      last_change=$SECONDS
    elif ((SECONDS - last_change >= 10)); then
      fail "the picture has not changed for $((SECONDS - last_change)) s (hang) after $actions actions"
    fi
  fi
done

end_rss=$(rss_kb)
import -window root "$OUT/end.png" 2>/dev/null || true
kill "$PID"
wait "$PID" 2>/dev/null
allowed=$((${SOAK_MAX_GROWTH_MB:-$((48 + 8 * MINUTES / 10))} * 1024))
growth=$((end_rss - start_rss))
echo "soak: ${MINUTES} min, $actions actions, $samples samples: resident memory at start $((start_rss / 1024)) MB," \
  "at end $((end_rss / 1024)) MB, peak $((peak_rss / 1024)) MB (growth $((growth / 1024)) MB, allowed $((allowed / 1024)) MB)"
((growth <= allowed)) || { echo "soak: FAILED: memory grew beyond the undo history's share" >&2; exit 1; }
echo "soak: passed"
DRIVE
chmod +x "$WORK/drive.sh"
xvfb-run -a -s "-screen 0 800x600x24" "$WORK/drive.sh" "$GAME" "$OUT" "$WORK" "$MINUTES"
