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

# Counters of one benchmark, RUNS times, each run its own process: "NAME median (min-max)" for
# each counter asked for.
figures() {
  local prog="$1" filter="$2"
  shift 2
  local tmp
  tmp="$(mktemp)"
  for _ in $(seq "$runs"); do
    "$dir/$prog" --benchmark_filter="$filter" --benchmark_format=json 2> /dev/null >> "$tmp"
  done
  local out=""
  for counter in "$@"; do
    local values
    values="$(awk -v c="\"$counter\":" '$1 == c { gsub(/,/, "", $2); print $2 }' "$tmp")"
    if [ -z "$values" ]; then
      echo "error: $prog $filter gave no $counter" >&2
      rm -f "$tmp"
      return 1
    fi
    out+="$(printf '%s\n' "$values" | sort -g | awk -v name="$counter" '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "  %s %.2f (%.2f-%.2f)", name, m, v[1], v[NR] }')"
  done
  rm -f "$tmp"
  printf '%s\n' "$out"
}

echo "medians of $runs processes each (range), in ms; video driver $SDL_VIDEODRIVER"
for q in $qualities; do
  printf 'steady frame, quality %s:%s\n' "$q" \
    "$(figures bench_window_loop "BM_WindowLoop/$q\$" median_ms p95_ms)"
done
for q in $qualities; do
  printf 'menu start, quality %s:%s\n' "$q" \
    "$(figures bench_level_start "BM_MenuStart/$q/" longest_ms start_longest_ms play_p95_ms)"
  for l in $levels; do
    printf 'level %s start, quality %s:%s\n' "$l" "$q" \
      "$(figures bench_level_start "BM_LevelStart/$q/$l/" longest_ms start_longest_ms play_p95_ms)"
  done
done
