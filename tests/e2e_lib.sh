# Shell helpers shared by the end-to-end scripts (sourced, not run). They
# drive the game window found in WID, whose process is PID; probes go to
# WORK, failure pictures to SHOTS. E2E_NAME prefixes the messages.
#   e2e_begin BUILD_DIR SHOTS_FOLDER [COMMAND...]
#                         a script's start (below)
#   e2e_runtime_folder    WORK/Media without player data
#   fail MESSAGE          print, keep a picture, stop the game, exit 1
#   shot FILE             picture of the game window
#   pixel FILE X Y        "r g b" of one pixel
#   near RGB RGB [LIMIT]  every channel within LIMIT (40)
#   wait_for SECONDS CMD  poll CMD every 0.2 s
#   hovered X Y           the 320-px button at (X, Y) shows its hover image
#   press X Y [WHAT]      pointer onto a button, wait for its hover, click
#   settled               the screen fade is over
#   region WxH+X+Y        signature of a part of the window
#   button_drawn X Y / gone X Y
#   key NAME [PAUSE]      one key press
#   window_found          sets WID to the game window

E2E_NAME=${E2E_NAME:-e2e}

# The start of a script run from the repository root: BUILD, ROOT, GAME,
# TOOL, SHOTS (BUILD/SHOTS_FOLDER, its pictures removed) and WORK (a scratch
# folder removed on exit). Ends the script when a command it needs (the X
# tools, ImageMagick and COMMAND...) or the game or the tool is missing.
e2e_begin() {
  BUILD=$(cd "$1" && pwd)
  ROOT=$(pwd)
  GAME="$BUILD/tibbit-glenrow-2"
  TOOL="$BUILD/glenrow"
  SHOTS="$BUILD/${2:?no folder for the screenshots}"
  shift 2
  local need
  for need in xvfb-run xdotool import convert "$@"; do
    command -v "$need" >/dev/null || { echo "$E2E_NAME: $need is not installed" >&2; exit 1; }
  done
  [[ -x "$GAME" && -x "$TOOL" ]] || { echo "$E2E_NAME: build the game and the tool first" >&2; exit 1; }
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/glenrow-${E2E_NAME// /-}-XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
  mkdir -p "$SHOTS"
  rm -f "$SHOTS"/*.png
}

# The runtime folder in WORK: the checkout's Media without the player's data
# (settings, bests, own and pasted levels). The font is the set-up script's
# link to the system's Comfortaa; made here when it is missing.
e2e_runtime_folder() {
  cp -rL "$ROOT/Media" "$WORK/Media"
  if [[ ! -f "$WORK/Media/Fonts/bbl.ttf" ]]; then
    mkdir -p "$WORK/Media/Fonts"
    ln -sfn /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf "$WORK/Media/Fonts/bbl.ttf"
  fi
  rm -f "$WORK/Settings.ini"
  rm -rf "$WORK/Media/Hiscores" "$WORK/Media/Levels/Shared Levels"
  find "$WORK/Media/Levels/User Levels" -mindepth 1 ! -name INFO.txt -delete
}

# The colour a button shows idle and hovered, sampled inside its image.
button_rgb() {
  convert "$1" -format '%[fx:int(255*p{20,20}.r)] %[fx:int(255*p{20,20}.g)] %[fx:int(255*p{20,20}.b)]' info:
}

fail() {
  echo "$E2E_NAME: $*" >&2
  [[ -n "${WID:-}" ]] && import -window "$WID" "$SHOTS/${E2E_FAILURE_SHOT:-failure.png}" 2>/dev/null || true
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
  echo "$E2E_NAME: no screenshot of the window" >&2
  return 1
}

pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

near() {
  local a=($1) b=($2) limit=${3:-40}
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    ((d < 0)) && d=$((-d))
    ((d > limit)) && return 1
  done
  return 0
}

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

# Sampled 140 px left of X: inside the button, clear of its label and the pointer.
hovered() {
  shot "$WORK/probe.png" || return 1
  near "$(pixel "$WORK/probe.png" $(($1 - 140)) "$2")" "$HOVER_RGB"
}

press() {
  xdotool mousemove --window "$WID" "$1" "$2"
  wait_for "${E2E_PRESS_WAIT:-15}" hovered "$1" "$2" || fail "no button at $1,$2 (${3:-})"
  xdotool click 1
  sleep 0.1
}

# The fade draws black bars across the left edge.
settled() {
  shot "$WORK/probe.png" || return 1
  for y in 5 45 105 305 505; do
    [[ "$(pixel "$WORK/probe.png" 2 $y)" == "0 0 0" ]] && return 1
  done
  return 0
}

region() {
  shot "$WORK/probe.png" || return 1
  convert "$WORK/probe.png" -crop "$1" +repage -format '%#' info:
}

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

window_found() { WID=$(xdotool search --name '^Tibbit Glenrow 2$' 2>/dev/null | head -1) && [[ -n "$WID" ]]; }

# Waits up to ten seconds for the game to end after QUIT, then checks it
# ended cleanly; $1 prefixes the failure messages.
game_ended() {
  for _ in $(seq 50); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$PID" 2>/dev/null; then fail "${1}QUIT did not end the game"; fi
  wait "$PID" || fail "${1}the game ended with status $?"
}
