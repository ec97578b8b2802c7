#!/usr/bin/env bash
# Every C++ file of the tree is laid out as .clang-format says.
# Usage: tests/format_check.sh [BUILD_DIR]   (run from the repository root)
set -euo pipefail
command -v clang-format >/dev/null || { echo "format: clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 2>/dev/null ||
  find src tests bench -name '*.cpp' -o -name '*.h')
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files laid out as .clang-format says"
