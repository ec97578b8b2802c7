#!/usr/bin/env bash
# Converts the level sources of our packs into the game's level files:
# assets/levels/<pack>/<name>.txt becomes Media/Levels/<pack>/<name> (binary,
# no extension). Level files of those packs that no longer have a source are
# removed; each pack's INFO.txt and every other pack are left alone.
#   scripts/build_levels.sh [path/to/glenrow]     (default: build/glenrow)
set -euo pipefail
cd "$(dirname "$0")/.."

tool="${1:-build/glenrow}"
if [ ! -x "$tool" ]; then
  echo "no glenrow tool at '$tool': build it first (cmake --build build --target glenrow)" >&2
  exit 2
fi

count=0
for source_dir in assets/levels/*/; do
  pack="$(basename "$source_dir")"
  out_dir="Media/Levels/$pack"
  mkdir -p "$out_dir"
  for source in "$source_dir"*.txt; do
    [ -e "$source" ] || continue
    name="$(basename "$source" .txt)"
    "$tool" convert "$source" "$out_dir/$name"
    count=$((count + 1))
  done
  for level in "$out_dir"/*; do
    name="$(basename "$level")"
    [ "$name" = "INFO.txt" ] && continue
    if [ ! -e "$source_dir$name.txt" ]; then
      echo "removing $level (no source)"
      rm -f -- "$level"
    fi
  done
done
echo "converted $count levels"
