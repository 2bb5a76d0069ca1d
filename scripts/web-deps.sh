#!/usr/bin/env bash
# Builds the libraries of the web version (SDL2, SDL2_mixer, SQLite) with emcc from Debian's
# source packages, and copies the header-only libraries beside them, into one prefix.
#
# emscripten's own ports download their sources from the internet at build time, so they are not
# used. The prefix is kept in a cache outside the work tree, keyed by the versions of the
# compiler, the sources and this script, so a fresh clone on the same machine reuses it;
# build/web-prefix points at it. Prints nothing but errors when the cache is already there.
#
#   IRONMANE_WEB_CACHE  where the prefixes are kept (default /var/cache/ironmane-web as root,
#                       else ~/.cache/ironmane-web)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

for tool in emcc emar tclsh dpkg-source; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "error: $tool is missing; scripts/deps.sh installs it" >&2
    exit 1
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  default_cache=/var/cache/ironmane-web
else
  default_cache="${XDG_CACHE_HOME:-$HOME/.cache}/ironmane-web"
fi
cache="${IRONMANE_WEB_CACHE:-$default_cache}"

pkg_version() { dpkg-query -W -f='${Version}' "$1"; }
emcc_version=$(pkg_version emscripten)
sdl_version=$(pkg_version libsdl2-dev)
mixer_version=$(pkg_version libsdl2-mixer-dev)
sqlite_version=$(pkg_version libsqlite3-dev)
script_hash=$(sha256sum "$0" | cut -c1-12)
key="emcc${emcc_version}-sdl${sdl_version}-mixer${mixer_version}-sqlite${sqlite_version}-${script_hash}"
key=${key//[^A-Za-z0-9._-]/_}
prefix="$cache/$key"

link_prefix() {
  mkdir -p "$root/build"
  ln -sfn "$prefix" "$root/build/web-prefix"
}

if [ -f "$prefix/.complete" ]; then
  link_prefix
  exit 0
fi

echo "Building the web libraries into $prefix (once per version of them)"
mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$work/prefix/include" "$work/prefix/lib"
jobs=$(nproc)

# --- sources: Debian's source packages of the same versions as the desktop libraries ---------
# apt-get source needs a deb-src entry; it gets the same URIs, suites and key as the machine's
# own Debian entries.
ensure_deb_src() {
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    return 0
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  local list=/etc/apt/sources.list.d/ironmane-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources |
      sed 's/^Types: .*/Types: deb-src/' | "${sudo[@]}" tee "$list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee "${list%.sources}.list" >/dev/null
  else
    echo "error: no Debian source list to copy a deb-src entry from" >&2
    exit 1
  fi
  "${sudo[@]}" apt-get update -qq
}
ensure_deb_src
(cd "$work" && apt-get source -qq --only-source "libsdl2=$sdl_version" \
  "libsdl2-mixer=$mixer_version" "sqlite3=$sqlite_version" >"$work/source.log" 2>&1) || {
  cat "$work/source.log" >&2
  echo "error: apt-get source failed" >&2
  exit 1
}
sdl_src=$(echo "$work"/libsdl2-2*/)
mixer_src=$(echo "$work"/libsdl2-mixer-2*/)
sqlite_src=$(echo "$work"/sqlite3-3*/)

# Compiles the given C files into one archive, in parallel.
compile_archive() {
  local name=$1 objdir=$2
  shift 2
  local flags=()
  while [ "$1" != "--" ]; do
    flags+=("$1")
    shift
  done
  shift
  mkdir -p "$objdir"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'emcc "$@" -c "$0" -o "'"$objdir"'/$(echo "$0" | tr / _).o"' {} "${flags[@]}"
  emar rcs "$work/prefix/lib/$name" "$objdir"/*.o
}

# --- SDL2: its own emscripten configuration header, sources compiled directly -----------------
# (its CMake configure under emcmake spends minutes on checks this header already answers)
sdl_dirs=(
  "" atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
  filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual libm
  loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten render
  render/software render/opengles2 sensor sensor/dummy stdlib thread thread/generic timer
  timer/unix video video/emscripten video/yuv2rgb
)
sdl_files=()
for d in "${sdl_dirs[@]}"; do
  for f in "$sdl_src/src/$d"/*.c; do
    [ -f "$f" ] && sdl_files+=("$f")
  done
done
compile_archive libSDL2.a "$work/obj/sdl" -O2 \
  -I"$sdl_src/include" -I"$sdl_src/src" -Wno-everything -- "${sdl_files[@]}"
mkdir -p "$work/prefix/include/SDL2"
cp "$sdl_src"/include/*.h "$work/prefix/include/SDL2/"

# --- SDL2_mixer: no codecs (the game hands it raw clips and a raw music stream) ---------------
mixer_files=("$mixer_src"/src/*.c "$mixer_src"/src/codecs/load_aiff.c
  "$mixer_src"/src/codecs/load_voc.c "$mixer_src"/src/codecs/music_wav.c
  "$mixer_src"/src/codecs/mp3utils.c)
compile_archive libSDL2_mixer.a "$work/obj/mixer" -O2 -DMUSIC_WAV -I"$mixer_src/include" \
  -I"$mixer_src/src" -I"$mixer_src/src/codecs" -I"$work/prefix/include/SDL2" -Wno-everything \
  -- "${mixer_files[@]}"
cp "$mixer_src"/include/SDL_mixer.h "$work/prefix/include/SDL2/"

# --- SQLite: the amalgamation, made by its own build with the host's compiler and tclsh --------
mkdir -p "$work/sqlite-build"
(cd "$work/sqlite-build" && "$sqlite_src/configure" --disable-tcl >configure.log 2>&1 &&
  make -j"$jobs" sqlite3.c >make.log 2>&1) || {
  tail -30 "$work/sqlite-build"/*.log >&2
  echo "error: making SQLite's amalgamation failed" >&2
  exit 1
}
compile_archive libsqlite3.a "$work/obj/sqlite" -O2 -DSQLITE_OMIT_LOAD_EXTENSION \
  -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -Wno-everything -- \
  "$work/sqlite-build/sqlite3.c"
cp "$work/sqlite-build/sqlite3.h" "$work/sqlite-build/sqlite3ext.h" "$work/prefix/include/"

# --- header-only libraries, copied so no emcc line ever names /usr/include --------------------
cp -r /usr/include/glm "$work/prefix/include/"
cp -r /usr/include/nlohmann "$work/prefix/include/"
mkdir -p "$work/prefix/include/stb"
cp /usr/include/stb/*.h "$work/prefix/include/stb/"

touch "$work/prefix/.complete"
mv "$work/prefix" "$prefix"
link_prefix
echo "Web libraries ready in $prefix"
