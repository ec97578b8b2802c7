#!/usr/bin/env bash
# The real game in a virtual X display (Xvfb, so no GPU): frames per second,
# process CPU per frame, launch to the first presented frame, the gap between
# the logo's last frame and the first menu frame, and peak memory, in two
# scenes (the main menu; the fullest shipped level with the player walking)
# and with two renderers (SDL's software renderer; SDL's default choice, left
# to the game).
#
# Usage: bench/window_bench.sh [-s SECONDS] [-n REPEATS] [-b] [-k DIR] GAME [GAME...]
#   GAME      game binaries to compare (e.g. build/tibbit-glenrow-2 and an older
#             build beside it); runs alternate between them, and each figure is
#             the median over the repeats
#   -s        seconds measured per run (default 8)
#   -n        repeats (default 3)
#   -b        keep both cores busy with two spinning shells while measuring
#   -k DIR    keep each run's frame log and a screenshot of its last frame in DIR
#
# Frames are counted by bench/frame_probe.c, preloaded into the game, so any
# build can be measured without a hook of its own. Run from the repository
# root (the game reads Media/ from a scratch folder made from it).
set -euo pipefail

seconds=8
repeats=3
busy=0
keep=""
while getopts "s:n:bk:" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    n) repeats=$OPTARG ;;
    b) busy=1 ;;
    k) keep=$OPTARG ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 ]] || { sed -n '2,20p' "$0" >&2; exit 2; }
for need in xvfb-run xdotool cc; do
  command -v "$need" >/dev/null || { echo "window_bench: $need is not installed" >&2; exit 1; }
done

root=$(pwd)
games=()
for g in "$@"; do
  [[ -x $g ]] || { echo "window_bench: no game binary at $g" >&2; exit 1; }
  games+=("$(cd "$(dirname "$g")" && pwd)/$(basename "$g")")
done

work=$(mktemp -d "${TMPDIR:-/tmp}/glenrow-wbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/frame_probe.so" "$root/bench/frame_probe.c" -ldl

# The runtime folder: the shipped media, plus a pack that sorts first and
# holds only the fullest shipped level.
mkdir -p "$work/run/Media/Levels/A Bench Pack" "$work/run/Media/Hiscores"
for d in Fonts Graphics Sounds; do ln -s "$root/Media/$d" "$work/run/Media/$d"; done
for p in "$root/Media/Levels/"*/; do ln -s "$p" "$work/run/Media/Levels/$(basename "$p")"; done
cp "$root/Media/Levels/Frost Hollow/INFO.txt" "$work/run/Media/Levels/A Bench Pack/INFO.txt"
# Found by name: its number changes when the pack is reordered.
fullest=$(ls "$root/Media/Levels/Frost Hollow/"*" Twin Doors" | head -1)
cp "$fullest" "$work/run/Media/Levels/A Bench Pack/01 Twin Doors"

[[ -n $keep ]] && mkdir -p "$keep" && keep=$(cd "$keep" && pwd)

cat >"$work/inside.sh" <<'INSIDE'
# One run: GAME RENDERER SCENE SECONDS PROBE_SO RUN_DIR OUT_PREFIX BUSY
set -uo pipefail
game=$1 renderer=$2 scene=$3 seconds=$4 probe_so=$5 run=$6 out=$7 busy=$8
cd "$run"
rm -f Settings.ini
log="$out.frames"
: >"$log"
frames() { wc -l <"$log"; }
# Waits until the frame log holds at least $1 frames (at most $2 seconds).
wait_frames() {
  local end=$((SECONDS + $2))
  while (($(frames) < $1)); do
    ((SECONDS < end)) || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
}
# Waits for $1 more frames to be presented.
more_frames() { wait_frames $(($(frames) + $1)) 60; }

launch=$(date +%s%6N)
if [[ $renderer == default ]]; then
  GLENROW_FRAME_PROBE="$log" LD_PRELOAD="$probe_so" "$game" >"$out.stdout" 2>"$out.stderr" &
else
  SDL_RENDER_DRIVER=$renderer GLENROW_FRAME_PROBE="$log" LD_PRELOAD="$probe_so" "$game" \
    >"$out.stdout" 2>"$out.stderr" &
fi
pid=$!
# The start-up shows one white frame and 202 logo frames; frame 204 is the menu.
wait_frames 204 120 || { echo "no menu (frames: $(frames))" >&2; kill "$pid" 2>/dev/null; exit 1; }
wid=$(xdotool search --pid "$pid" --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1)
xdotool windowfocus "$wid" 2>/dev/null || true
more_frames 30
click() {  # click x y: point, let the button see the pointer, click, wait for the fade
  xdotool mousemove --window "$wid" "$1" "$2"
  more_frames 5
  xdotool click 1
  more_frames 80
}
if [[ $scene == level ]]; then
  click 400 250   # SELECT LEVELPACK
  click 200 160   # the bench pack, back to the menu
  click 400 200   # PLAY!
  click 200 160   # its level
  xdotool mousemove --window "$wid" 760 100
  xdotool key --clearmodifiers Return   # closes the level's info box
  more_frames 30
else
  xdotool mousemove --window "$wid" 700 120
  more_frames 30
fi

spinners=()
if ((busy)); then
  for _ in 1 2; do
    bash -c 'while :; do :; done' &
    spinners+=($!)
  done
fi
start=$(date +%s%6N)
end=$((start + seconds * 1000000))
if [[ $scene == level ]]; then
  # The player slides up and down the left column of the level.
  while (($(date +%s%6N) < end)); do
    xdotool key --clearmodifiers Up
    sleep 0.4
    xdotool key --clearmodifiers Down
    sleep 0.4
  done
else
  sleep "$seconds"
fi
stop=$(date +%s%6N)
for s in "${spinners[@]}"; do kill "$s" 2>/dev/null; done
rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
import -window root "$out.png" 2>/dev/null || true
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# launch_ms logo_gap_ms fps cpu_median_ms cpu_p99_ms rss_mb
awk -v launch="$launch" -v start="$start" -v stop="$stop" -v rss="$rss" '
  NR == 1 { first = $1 }
  NR == 203 { logo_end = $1 }
  NR == 204 { menu = $1 }
  $1 >= start && $1 <= stop {
    if (have) { cpu[n++] = ($2 - prev_cpu) / 1000.0 }
    if (!have) { t0 = $1 }
    t1 = $1; have = 1; prev_cpu = $2
  }
  END {
    if (n < 2) { print "- - - - - -"; exit }
    # sort the CPU times (insertion sort: a few thousand frames)
    for (i = 1; i < n; i++) { v = cpu[i]; j = i - 1; while (j >= 0 && cpu[j] > v) { cpu[j + 1] = cpu[j]; j-- } cpu[j + 1] = v }
    median = cpu[int(n / 2)]
    p99 = cpu[int(n * 0.99)]
    printf "%.0f %.0f %.1f %.2f %.2f %.1f\n", (first - launch) / 1000.0, (menu - logo_end) / 1000.0,
      n * 1000000.0 / (t1 - t0), median, p99, rss / 1024.0
  }' "$log"
INSIDE

cat >"$work/all.sh" <<ALL
set -uo pipefail
for ((r = 1; r <= $repeats; r++)); do
  for renderer in software default; do
    for scene in menu level; do
      for ((g = 0; g < ${#games[@]}; g++)); do
        game=\$(sed -n "\$((g + 1))p" "$work/games")
        out="$work/out/\$g-\$renderer-\$scene-\$r"
        line=\$(bash "$work/inside.sh" "\$game" \$renderer \$scene $seconds "$work/frame_probe.so" "$work/run" "\$out" $busy)
        echo "\$g \$renderer \$scene \$r \$line" | tee -a "$work/results" >&2
      done
    done
  done
done
ALL
mkdir -p "$work/out"
printf '%s\n' "${games[@]}" >"$work/games"
: >"$work/results"

echo "window_bench: ${#games[@]} build(s), ${seconds} s per run, $repeats repeat(s)$( ((busy)) && echo ', both cores kept busy'); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
SDL_AUDIODRIVER=dummy TIBBIT_NOTICE=stderr xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/all.sh"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
[[ -n $keep ]] && cp "$work/out/"* "$keep/" 2>/dev/null

# Medians over the repeats.
echo
printf '%-5s %-9s %-6s %9s %9s %7s %11s %9s %8s\n' build renderer scene launch_ms logo_menu_ms fps cpu_ms_med cpu_ms_p99 rss_MB
for ((g = 0; g < ${#games[@]}; g++)); do
  for renderer in software default; do
    for scene in menu level; do
      awk -v g=$g -v r=$renderer -v s=$scene '
        function med(col,   i, j, v, n, a) {
          n = 0
          for (i = 0; i < rows; i++) if (val[i, col] != "-") a[n++] = val[i, col] + 0
          if (n == 0) return "-"
          for (i = 1; i < n; i++) { v = a[i]; j = i - 1; while (j >= 0 && a[j] > v) { a[j + 1] = a[j]; j-- } a[j + 1] = v }
          return a[int((n - 1) / 2)]
        }
        BEGIN { rows = 0 }
        $1 == g && $2 == r && $3 == s { for (c = 5; c <= 10; c++) val[rows, c] = $c; rows++ }
        END { printf "%-5s %-9s %-6s %9s %9s %7s %11s %9s %8s\n", g, r, s, med(5), med(6), med(7), med(8), med(9), med(10) }
      ' "$work/results"
    done
  done
done
for ((g = 0; g < ${#games[@]}; g++)); do echo "build $g: ${games[$g]}"; done
