#!/usr/bin/env bash
# Writes the pars and best solutions of every shipped level pack into
# Media/Pars/<pack>.txt and Media/Solutions/<pack>.txt (key=value lines, the
# level's file name as key). Run it after changing a shipped level; the
# shipped packs test fails while the files disagree with `glenrow check`.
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
