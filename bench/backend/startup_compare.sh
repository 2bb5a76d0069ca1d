#!/usr/bin/env bash
# Times two programs from process start to their first presented frame, and their peak memory.
#
#   startup_compare.sh [-n RUNS] [-m MARKER] [-k] -- "COMMAND A" "COMMAND B"
#
# Each program must print a line containing MARKER (default "first frame") once its first
# frame is on screen. -k ends a program (SIGTERM) as soon as the marker is seen, for programs
# that keep running (the game); otherwise the script waits for it to exit. Peak memory is the
# maximum resident set size reported by /usr/bin/time -v. The two programs run in turn, A B A B,
# RUNS times each (default 5); the medians are printed with the range, and the ratios of B to A. Commands are split into words by the shell's rules, without
# running a shell on them. Runs headless unless SDL_VIDEODRIVER is already set.
#
# Example, from the bench build:
#   bench/backend/startup_compare.sh -- build/bench/bench/backend/minimal_window \
#       "build/bench/backend/backend_demo --frames 1"
set -euo pipefail

runs=5
marker="first frame"
kill_after=0
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    -m) marker="$2"; shift 2 ;;
    -k) kill_after=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  echo "usage: $0 [-n RUNS] [-m MARKER] [-k] -- \"COMMAND A\" \"COMMAND B\"" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "error: /usr/bin/time (GNU time) is needed for peak memory" >&2
  exit 1
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

now_ms() { date +%s%N | awk '{ printf "%.3f", $1 / 1000000 }'; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a" } else if (NR % 2) { print v[(NR + 1) / 2] } else { printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 } }'; }

range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf "(%s-%s)", lo, hi }'; }

# One run: prints "<ms to marker> <peak KiB>".
run_once() {
  local -a cmd
  read -r -a cmd <<< "$1"
  local tmp
  tmp="$(mktemp -d)"
  mkfifo "$tmp/out"
  local start
  start="$(now_ms)"
  /usr/bin/time -v -o "$tmp/time" "${cmd[@]}" > "$tmp/out" 2> "$tmp/err" &
  local timer=$!
  local first=""
  while IFS= read -r line; do
    if [ -z "$first" ] && [[ "$line" == *"$marker"* ]]; then
      first="$(now_ms)"
      if [ "$kill_after" -eq 1 ]; then
        # The program is the timer's only child; end it, never the timer, so time still reports.
        local child
        child="$(ps -o pid= --ppid "$timer" | head -n 1 | tr -d ' ')"
        [ -n "$child" ] && kill -TERM "$child" 2> /dev/null || true
      fi
    fi
  done < "$tmp/out"
  wait "$timer" || true
  local peak
  peak="$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$tmp/time")"
  if [ -z "$first" ]; then
    echo "error: \"$1\" never printed \"$marker\"; its stderr:" >&2
    tail -n 5 "$tmp/err" >&2
    rm -rf "$tmp"
    return 1
  fi
  awk -v a="$start" -v b="$first" -v p="${peak:-0}" 'BEGIN { printf "%.1f %s\n", b - a, p }'
  rm -rf "$tmp"
}

# The runs alternate, A B A B ..., so a change in the machine's load falls on both alike.
summary() {
  local cmd="$1" times="$2" peaks="$3" t p
  t="$(printf '%s' "$times" | median)"
  p="$(printf '%s' "$peaks" | median)"
  printf '%-60s  first frame %8s ms %-17s  peak RSS %8s KiB %s\n' "$cmd" "$t" \
    "$(printf '%s' "$times" | range)" "$p" "$(printf '%s' "$peaks" | range)"
}

echo "median of $runs runs each, alternating, video driver $SDL_VIDEODRIVER; load: $(cut -d' ' -f1-3 /proc/loadavg)"
times_a="" peaks_a="" times_b="" peaks_b=""
for _ in $(seq "$runs"); do
  r="$(run_once "$1")" || exit 1
  times_a+="${r%% *}"$'\n'
  peaks_a+="${r##* }"$'\n'
  r="$(run_once "$2")" || exit 1
  times_b+="${r%% *}"$'\n'
  peaks_b+="${r##* }"$'\n'
done
summary "$1" "$times_a" "$peaks_a"
summary "$2" "$times_b" "$peaks_b"
ratio() { awk -v a="$(printf '%s' "$1" | median)" -v b="$(printf '%s' "$2" | median)" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "n/a" }'; }
echo "second / first: first frame $(ratio "$times_a" "$times_b"), peak memory $(ratio "$peaks_a" "$peaks_b"); load after: $(cut -d' ' -f1-3 /proc/loadavg)"
