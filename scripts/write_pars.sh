#!/usr/bin/env bash
# Writes the pars and best solutions of every shipped level pack into
# Media/Pars/<pack>.txt and Media/Solutions/<pack>.txt (key=value lines, the
# level's file name as key), and what the hints learn of the levels too long
# to learn in play into Media/Hints/ (`glenrow learn`). Run it after changing a
# shipped level; the shipped packs tests fail while the files disagree with
# the levels.
#   scripts/write_pars.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tool="$build/glenrow"
if [ ! -x "$tool" ]; then
  echo "write_pars.sh: no $tool; build first (scripts/setup.sh)" >&2
  exit 2
fi
packs=()
for folder in Media/Levels/*/; do
  folder="${folder%/}"
  # The editor's folder holds the player's own levels, not a shipped pack.
  [ "$(basename "$folder")" = "User Levels" ] && continue
  packs+=("$folder")
done
"$tool" pars --media Media --max-states 4000000 "${packs[@]}"
# The learnings of levels changed or gone would never be read again.
rm -f Media/Hints/*.learnt
"$tool" learn --media Media "${packs[@]}"
