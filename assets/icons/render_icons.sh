#!/usr/bin/env bash
# Renders the game's icon (tibbit-glenrow-2.svg) to the PNG sizes the
# desktop's icon theme uses; the PNGs are committed beside it.
#   assets/icons/render_icons.sh      (needs librsvg2-bin)
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" tibbit-glenrow-2.svg -o "tibbit-glenrow-2-$size.png"
done
