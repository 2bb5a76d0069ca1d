#!/usr/bin/env bash
# The game's start-up against the smallest SDL2 + GL ES program: time from process start to the
# first presented frame of the start-up scene, and peak memory, as medians of several runs.
#
#   bench/startup_game.sh [-n RUNS] [--first | --cold] [--xvfb] [BUILD_DIR]
#
# BUILD_DIR is a release build with the benchmarks (default: build/bench, from
# `cmake --preset bench && cmake --build --preset bench`). Runs offscreen unless SDL_VIDEODRIVER
# is set; --xvfb runs both programs on a virtual X server instead (xvfb-run, Debian's xvfb).
# The game starts on a save folder made by a first run, as a player's later start does, and
# exits after its first frame (--frames 1), like the minimal program. --first makes every start
# a first start instead: a save folder of its own that no run has made (no programs.cache yet),
# Mesa's shader cache as earlier runs left it; --cold also gives each start (the minimal
# program's too) an empty Mesa shader cache, as for a driver that has never seen the shaders.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
runs=5
xvfb=0
first=""
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --xvfb) xvfb=1; shift ;;
    --first) first=first; shift ;;
    --cold) first=cold; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
build="${build:-$here/../build/bench}"
game="$build/app/ironmane"
minimal="$build/bench/backend/minimal_window"
for p in "$game" "$minimal"; do
  if [ ! -x "$p" ]; then
    echo "error: $p is missing; build the bench preset first" >&2
    exit 1
  fi
done

save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
export IRONMANE_MARK_FIRST_FRAME=1
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

started="$game --frames 1 --save-dir $save"
export FRESH_ROOT="$save"
if [ "$first" = first ]; then
  started="$here/backend/fresh_start.sh $game --frames 1"
elif [ "$first" = cold ]; then
  started="$here/backend/fresh_start.sh --cold $game --frames 1"
  minimal="$here/backend/fresh_start.sh --cold $minimal"
fi
compare=("$here/backend/startup_compare.sh" -n "$runs" -- "$minimal" "$started")
if [ "$xvfb" -eq 1 ]; then
  if ! command -v xvfb-run > /dev/null; then
    echo "error: xvfb-run is missing (apt-get install -y xvfb)" >&2
    exit 1
  fi
  export SDL_VIDEODRIVER=x11
  xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --frames 1 --save-dir "$save" > /dev/null
  xvfb-run -a -s "-screen 0 1920x1080x24" "${compare[@]}"
  exit 0
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
"$game" --frames 1 --save-dir "$save" > /dev/null
"${compare[@]}"
