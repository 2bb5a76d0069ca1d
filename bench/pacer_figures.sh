#!/usr/bin/env bash
# The frame pacer's figures in the paced menu, the old yield loop (BM_PacedMenu/0) and the
# pacer's own wait (BM_PacedMenu/1) in turn, each run its own process (A B A B), RUNS pairs;
# prints each counter's median and range for both, and the load average before and after.
#
#   bench/pacer_figures.sh [-n RUNS] [BUILD_DIR]
#
# BUILD_DIR is the bench build (default build/bench). Offscreen unless SDL_VIDEODRIVER is set.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
runs=5
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
build="${build:-$here/../build/bench}"
prog="$build/bench/integration/bench_pacer"
if [ ! -x "$prog" ]; then
  echo "error: $prog is missing; build the bench preset first" >&2
  exit 1
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$runs"); do
  for v in 0 1; do
    "$prog" --benchmark_filter="BM_PacedMenu/$v/" --benchmark_format=json 2> /dev/null >> "$tmp/$v"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for v in 0 1; do
  name="the old yield loop"
  [ "$v" = 1 ] && name="the pacer's wait"
  line=""
  for counter in main_cpu_share wait_cpu_share process_cpu_share mean_step_ms target_ms p50_late_ms p99_late_ms max_late_ms; do
    line+="$(awk -v c="\"$counter\":" '$1 == c { gsub(/,/, "", $2); print $2 }' "$tmp/$v" | sort -g |
      awk -v name="$counter" '{ v[NR] = $1 } END {
        if (NR == 0) { printf "  %s missing", name; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "  %s %.3f (%.3f-%.3f)", name, m, v[1], v[NR] }')"
  done
  printf 'BM_PacedMenu/%s, %s, %s processes:%s\n' "$v" "$name" "$runs" "$line"
done
