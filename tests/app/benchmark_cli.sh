#!/usr/bin/env bash
# `ironmane --benchmark LEVEL` as a player types it: the window opens, the bot plays, and one
# JSON line of figures comes out on stdout, exit 0. Options it cannot take are refused with a
# line saying what they take, exit 2, before any window opens.
set -uo pipefail
exe="$1"
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
fail() {
  echo "benchmark_cli: $1" >&2
  [ -f "$save/stderr" ] && { echo "--- stderr:" >&2; cat "$save/stderr" >&2; }
  exit 1
}

while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  timeout 30 "$exe" --save-dir "$save" $args > "$save/stdout" 2> "$save/stderr"
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$args': exit status $rc, expected 2"
  grep -q -- "$want" "$save/stderr" || fail "'$args': no line saying '$want'"
  [ -s "$save/stdout" ] && fail "'$args': printed on stdout"
done << 'CASES'
--benchmark 20|--benchmark takes a level from 0 to 19
--benchmark one|--benchmark takes a level from 0 to 19
--benchmark 0 --quality 6|--quality takes a quality from 0 to 5
--benchmark 0 --scale 60|--scale takes 100, 75, 50 or auto
--benchmark 0 --seconds 0|--seconds takes seconds from 1 to 3600
--quality 3|--quality, --scale and --seconds go with --benchmark
--benchmark 0 --headless|--benchmark runs in the window
--benchmark|--benchmark needs a value
CASES

timeout 300 "$exe" --save-dir "$save" --benchmark 0 --quality 2 --seconds 1 --scale 75 \
  > "$save/stdout" 2> "$save/stderr"
rc=$?
[ "$rc" -eq 0 ] || fail "the run: exit status $rc, expected 0"
lines="$(grep -c . "$save/stdout")"
[ "$lines" -eq 1 ] || fail "$lines lines on stdout, expected the one JSON line"
line="$(cat "$save/stdout")"
field() { sed -n "s/.*\"$1\": \([^,}]*\).*/\1/p" <<< "$line"; }
[ "$(field level)" = 0 ] && [ "$(field quality)" = 2 ] || fail "not level 0 at quality 2: $line"
[ "$(field result)" = '"played"' ] && [ "$(field frames)" = 30 ] ||
  fail "not a second of play (30 frames): $line"
# The figures say the render scale the scene was drawn at.
[ "$(field scale)" = 75 ] || fail "scale is not 75: $line"
awk -v m="$(field median_ms)" -v a="$(field p95_ms)" -v b="$(field p99_ms)" \
  -v l="$(field longest_ms)" -v s="$(field start_longest_ms)" -v n="$(field start_frames)" \
  -v p="$(field peak_memory_mib)" \
  'BEGIN { exit !(m > 0 && m <= a && a <= b && b <= l && s > 0 && n > 10 && p > 10) }' ||
  fail "figures out of order: $line"
exit 0
