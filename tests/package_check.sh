#!/usr/bin/env bash
# The desktop files and the Debian package: the desktop entry and the
# AppStream metadata pass their validators, `cpack -G DEB` builds a package
# whose file list is exactly the programs, the shipped data, the desktop
# files, the icons and the man pages (no player data, nothing outside /usr),
# and whose dependencies name the libraries the programs use and the font.
#
# Usage: tests/package_check.sh BUILD_DIR   (run from the repository root)
set -euo pipefail

BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
ROOT=$(pwd)
APP_ID=example.fenwoldvellix.TibbitGlenrow2
for need in desktop-file-validate appstreamcli cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$need" >/dev/null || { echo "package: $need is not installed" >&2; exit 1; }
done
[[ -f "$BUILD/CPackConfig.cmake" ]] || { echo "package: configure the build first" >&2; exit 1; }

desktop-file-validate "$ROOT/packaging/$APP_ID.desktop"
appstreamcli validate --no-net "$ROOT/packaging/$APP_ID.metainfo.xml"
echo "package: desktop entry and AppStream metadata are valid"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/glenrow-package-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
(cd "$BUILD" && cpack -G DEB -B "$WORK" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; exit 1; }
debs=("$WORK"/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { echo "package: no single .deb built" >&2; exit 1; }
DEB=${debs[0]}
echo "package: built $(basename "$DEB")"

# Every path in the package (files and links), against the list made from the tree.
dpkg-deb -c "$DEB" >"$WORK/listing"
awk '{ for (i = 6; i <= NF; ++i) { if ($i == "->") break; printf "%s%s", (i > 6 ? " " : ""), $i } print "" }' "$WORK/listing" |
  sed 's|^\./|/|' | grep -v '/$' | sort >"$WORK/actual"
{
  echo /usr/bin/glenrow
  echo /usr/bin/tibbit-glenrow-2
  data=/usr/share/tibbit-glenrow-2
  (cd "$ROOT/Media" && find Graphics Sounds Music Pars Solutions Hints Levels -type f ! -path 'Levels/User Levels/*') | sed "s|^|$data/|"
  echo "$data/Levels/User Levels/INFO.txt"
  echo "$data/Fonts/bbl.ttf"
  echo "/usr/share/applications/$APP_ID.desktop"
  echo "/usr/share/metainfo/$APP_ID.metainfo.xml"
  for size in 16 22 24 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"; done
  echo "/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"
  echo /usr/share/man/man6/glenrow.6.gz
  echo /usr/share/man/man6/tibbit-glenrow-2.6.gz
  echo /usr/share/doc/tibbit-glenrow-2/README.md
} | sort >"$WORK/expected"
if ! diff -u "$WORK/expected" "$WORK/actual"; then
  echo "package: the file list differs from the expected one (- expected, + in the package)" >&2
  exit 1
fi
grep -q 'tibbit-glenrow-2/Fonts/bbl.ttf -> /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf' "$WORK/listing" ||
  { echo "package: the font is not a link to Debian's Comfortaa" >&2; exit 1; }
echo "package: $(wc -l <"$WORK/actual") files, as expected"

depends=$(dpkg-deb -f "$DEB" Depends)
echo "package: Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for needed in fonts-comfortaa libsdl2-2.0-0 libsdl2-mixer-2.0-0 libpng16-16 libfreetype6 libc6 libstdc++6; do
  grep -qxF "$needed" <<<"$names" || { echo "package: Depends lacks $needed" >&2; exit 1; }
done
[[ "$(dpkg-deb -f "$DEB" Section)" == games ]] || { echo "package: not in section games" >&2; exit 1; }
echo "package: dependencies and section are right"
