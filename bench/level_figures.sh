#!/usr/bin/env bash
# The levels' figures: headless, the load of each level and the CPU time of a frame of play
# (bench_levels); with the window (offscreen, 1280x720, unpaced), each level played by the bot
# for 15 s in a process of its own per quality (BM_LevelPlay): the longest frame from pressing
# play to 5 s of play, and the median and 95th percentile of the frames of play after them.
# The machine's load (uptime) is printed before and after, as the figures move with it.
#
#   bench/level_figures.sh [-l LEVELS] [-q QUALITIES] [--no-window] [BUILD_DIR]
#
# BUILD_DIR is the bench build (default build/bench). Offscreen unless SDL_VIDEODRIVER is set.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
levels="$(seq -s ' ' 0 19)"
qualities="0"
window=1
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    -l) levels="$2"; shift 2 ;;
    -q) qualities="$2"; shift 2 ;;
    --no-window) window=0; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
build="${build:-$here/../build/bench}"
headless="$build/bench/bench_levels"
windowed="$build/bench/integration/bench_level_start"
for p in "$headless" "$windowed"; do
  if [ ! -x "$p" ]; then
    echo "error: $p is missing; build the bench preset first" >&2
    exit 1
  fi
done
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# "counter value" pairs of a benchmark's JSON output, one benchmark a line:
# NAME counter=value ...
counters() {
  awk '
    /"name":/ { gsub(/[",]/, "", $2); name = $2 }
    /"(median_ms|p95_ms|max_ms|wall_max_ms|fight_median_ms|fight_p95_ms|fighting_share|enemies_alive|enemies_fighting|start_longest_ms|frames)":/ {
      k = $1; gsub(/[":]/, "", k); v = $2; gsub(/,/, "", v); out[name] = out[name] sprintf(" %s=%.3g", k, v)
      if (!(name in order)) { order[name] = ++n; names[n] = name }
    }
    END { for (i = 1; i <= n; i++) print names[i] out[names[i]] }'
}

pick="$(printf '%s|' $levels)"
pick="(${pick%|})"
echo "load: $(uptime | sed 's/.*load average: //')"
echo "== headless: a level's load (request to the first frame of play), CPU ms, 10 loads each"
"$headless" --benchmark_filter="BM_LevelLoad/$pick/" --benchmark_format=json 2> /dev/null |
  counters
echo "== headless: a frame of play with the bot at the controls, CPU ms"
"$headless" --benchmark_filter="BM_PlayFrame/$pick/" --benchmark_format=json 2> /dev/null |
  counters
if [ "$window" = 1 ]; then
  echo "== window 1280x720: pressing play to 5 s of play, then 10 s of play (ms), a process each"
  for q in $qualities; do
    for l in $levels; do
      "$windowed" --benchmark_filter="BM_LevelPlay/$q/$l/" --benchmark_format=json 2> /dev/null |
        counters
    done
  done
fi
echo "load: $(uptime | sed 's/.*load average: //')"
