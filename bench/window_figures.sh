#!/usr/bin/env bash
# The window loop's figures, each in a process of its own (first uses of textures, shader
# variants and the shadow map happen once a process, and one quality run after another skews the
# later ones): the steady frame per quality, unpaced, and the longest frame of a level's and the
# menu's start per quality. Every figure is run RUNS times; the median and the range are printed.
#
#   bench/window_figures.sh [-n RUNS] [-l LEVELS] [-q QUALITIES] [BUILD_DIR]
#
# BUILD_DIR is the bench build (default build/bench). Offscreen unless SDL_VIDEODRIVER is set.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
runs=5
levels="0 8 19"
qualities="0 3 5"
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    -l) levels="$2"; shift 2 ;;
    -q) qualities="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
build="${build:-$here/../build/bench}"
dir="$build/bench/integration"
for p in bench_window_loop bench_level_start; do
  if [ ! -x "$dir/$p" ]; then
    echo "error: $dir/$p is missing; build the bench preset first" >&2
    exit 1
  fi
done
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# One counter of one benchmark, RUNS times, each run its own process: "median (min-max)".
figure() {
  local prog="$1" filter="$2" counter="$3" values=""
  for _ in $(seq "$runs"); do
    local v
    v="$("$dir/$prog" --benchmark_filter="$filter" --benchmark_format=json 2> /dev/null |
      awk -v c="\"$counter\":" '$1 == c { gsub(/,/, "", $2); print $2; exit }')"
    if [ -z "$v" ]; then
      echo "error: $prog $filter gave no $counter" >&2
      return 1
    fi
    values+="$v"$'\n'
  done
  printf '%s' "$values" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%7.2f ms (%.2f-%.2f)", m, v[1], v[NR] }'
}

echo "medians of $runs processes each (range), video driver $SDL_VIDEODRIVER"
for q in $qualities; do
  printf 'steady frame, quality %s:  median %s  p95 %s\n' "$q" \
    "$(figure bench_window_loop "BM_WindowLoop/$q\$" median_ms)" \
    "$(figure bench_window_loop "BM_WindowLoop/$q\$" p95_ms)"
done
for q in $qualities; do
  printf 'menu start, quality %s:  longest frame %s\n' "$q" \
    "$(figure bench_level_start "BM_MenuStart/$q/" longest_ms)"
  for l in $levels; do
    printf 'level %2s start, quality %s:  longest frame %s\n' "$l" "$q" \
      "$(figure bench_level_start "BM_LevelStart/$q/$l/" longest_ms)"
  done
done
