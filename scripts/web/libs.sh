#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, SDL2_mixer with WAV and OGG,
# FreeType, libpng, zlib) with Emscripten from Debian's own source packages,
# fetched by `apt-get source` through a private list of deb-src entries made
# from this machine's apt sources. Everything lands in a cache folder outside
# the checkout, which later runs reuse.
#   scripts/web/libs.sh FLAVOUR     FLAVOUR: st (single-threaded) or mt (threads)
# Prints the prefix that holds include/ and lib/ on its last line.
set -euo pipefail

flavour="${1:?usage: libs.sh st|mt}"
case "$flavour" in st|mt) ;; *) echo "libs.sh: unknown flavour $flavour" >&2; exit 2 ;; esac
here="$(cd "$(dirname "$0")" && pwd)"
cache="${TIBBIT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tibbit-glenrow-2-web}"
prefix="$cache/prefix-$flavour"
jobs="$(nproc)"
# Emscripten's tools need Debian's Node modules (acorn) also under another Node.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$cache"
# One build of a flavour at a time.
exec 9>"$cache/.lock-$flavour"
flock 9

# The source packages and the upstream versions they must hold.
sources=(libsdl2 libsdl2-mixer freetype libpng1.6 zlib)
declare -A upstream=([libsdl2]=2.26.5 [libsdl2-mixer]=2.6.2 [freetype]=2.12.1 [libpng1.6]=1.6.39 [zlib]=1.2.13)

flags=(-O2)
[ "$flavour" = mt ] && flags+=(-pthread)
# Raise the recipe's number whenever a library's build options below change.
recipe=1
key="$(printf '%s\n' "$recipe" "${flags[*]}" "${sources[*]}" "${upstream[*]}" "$(emcc --version 2>/dev/null | sed -n 1p)")"
key="$(printf '%s' "$key" | sha256sum | cut -c1-16)"
if [ -f "$prefix/.built-$key" ]; then
  echo "$prefix"
  exit 0
fi

# --- the sources --------------------------------------------------------------
# deb-src entries for the archives this machine installs from, in a list of
# our own (nothing of the system's apt set-up changes). The security pocket
# is left out: its sources may not be mirrored, and the main archive's
# versions are the ones pinned above.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
"$here/deb_src_list.sh" > "$apt_dir/sources.list.new"
mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Get::List-Cleanup=0")
src_dir="$cache/src"
mkdir -p "$src_dir"
need_fetch=0
for package in "${sources[@]}"; do
  [ -f "$src_dir/.$package" ] || need_fetch=1
done
if [ "$need_fetch" = 1 ]; then
  command -v dpkg-source >/dev/null || { echo "libs.sh: dpkg-source missing (package dpkg-dev)" >&2; exit 1; }
  echo "Fetching the library sources with apt-get source" >&2
  apt-get "${apt_options[@]}" update -qq >&2
  for package in "${sources[@]}"; do
    [ -f "$src_dir/.$package" ] && continue
    (cd "$src_dir" && apt-get "${apt_options[@]}" source -qq --only-source "$package" >&2)
    # Folder names are <name>-<upstream version>; find the one just made.
    folder="$(cd "$src_dir" && for d in */; do d="${d%/}"; case "$d" in *-"${upstream[$package]}"*) \
      if [ "$(cd "$d" && dpkg-parsechangelog -S Source 2>/dev/null)" = "$package" ]; then echo "$d"; fi ;; esac; done | head -n1)"
    if [ -z "$folder" ]; then
      echo "libs.sh: $package ${upstream[$package]} was not found among the fetched sources" >&2
      exit 1
    fi
    echo "$folder" > "$src_dir/.$package"
  done
fi
folder_of() { echo "$src_dir/$(cat "$src_dir/.$1")"; }

# --- the builds ---------------------------------------------------------------
# CMake builds throughout: configuring SDL2 that way takes seconds, its
# autotools script minutes.
export EM_CACHE="${EM_CACHE:-}"
# A run that was stopped goes on with the library it stopped at.
work="$cache/build-$flavour"
if [ "$(cat "$prefix/.key" 2>/dev/null)" != "$key" ]; then
  rm -rf "$work" "$prefix"
  mkdir -p "$prefix"
  echo "$key" >"$prefix/.key"
fi
mkdir -p "$work"
cflags="${flags[*]}"
configure() {  # configure NAME SOURCE-FOLDER CMAKE-ARGS...
  local name="$1" source="$2"
  shift 2
  [ -f "$prefix/.done-$name" ] && return 0
  echo "Building $name ($flavour)" >&2
  rm -rf "$work/$name"
  emcmake cmake -S "$source" -B "$work/$name" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 \
    || { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/$name" -j"$jobs" >>"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; exit 1; }
  touch "$prefix/.done-$name"
}

# zlib by its own small configure script (its CMake file wants a Windows
# resource that Debian's source leaves out), in a copy of the source.
if [ ! -f "$prefix/.done-zlib" ]; then
  echo "Building zlib ($flavour)" >&2
  rm -rf "$work/zlib"
  cp -r "$(folder_of zlib)" "$work/zlib"
  (cd "$work/zlib" && CFLAGS="$cflags" emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j"$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 || { tail -n 40 "$work/zlib.log" >&2; exit 1; }
  touch "$prefix/.done-zlib"
fi
configure libpng "$(folder_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=""
# FreeType needs zlib for its compressed fonts; turning it off leaves a second zlib inside.
configure freetype "$(folder_of freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include"
sdl_threads=OFF
[ "$flavour" = mt ] && sdl_threads=ON
# SDL with what the game uses in a page: video (the canvas, SDL's software
# renderer), events, audio, timers, and joysticks for the Gamepad API.
configure sdl2 "$(folder_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS="$sdl_threads" \
  -DSDL_PTHREADS="$sdl_threads" -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_HIDAPI=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_LOADSO=OFF -DSDL_CPUINFO=OFF -DSDL_DUMMYVIDEO=OFF \
  -DSDL_OFFSCREEN=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_VIRTUAL_JOYSTICK=OFF
configure sdl2_mixer "$(folder_of libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"
rm -rf "$work"
touch "$prefix/.built-$key"
du -sh "$prefix" >&2
echo "$prefix"
