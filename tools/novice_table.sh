#!/usr/bin/env bash
# The novice bot (a person's eyes and hands, `--skill novice`) over every level with seeds 1-3,
# beside the expert bot's median time over seeds 1 and 2: prints the README's level table rows
# and checks the goal (every level won on at least 2 of 3 seeds, levels 0-5 on all 3).
#   tools/novice_table.sh [--check] [IRONMANE]
# --check: exit 1 when the goal fails; skipped (exit 77) unless IRONMANE_NOVICE_TABLE=1, so that
# CTest runs the whole table only when asked (about a minute of CPU per seed).
set -uo pipefail
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
  if [ "${IRONMANE_NOVICE_TABLE:-0}" = 0 ]; then
    echo "skipped: set IRONMANE_NOVICE_TABLE=1 to play the whole novice table"
    exit 77
  fi
fi
here=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$here/build/release/app/ironmane}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for seed in 1 2 3; do
  "$game" --headless --autoplay all --seed "$seed" --skill novice >"$out/novice-$seed" 2>/dev/null &
done
for seed in 1 2; do
  "$game" --headless --autoplay all --seed "$seed" >"$out/expert-$seed" 2>/dev/null &
done
wait
field() { sed -n "s/.*\"$1\": \"\{0,1\}\([a-z0-9.]*\).*/\1/p"; }
status=0
echo "| index | expert, median of seeds 1 and 2 | novice wins (seeds 1-3) | novice's lowest health |"
echo "|---|---|---|---|"
for level in $(seq 0 19); do
  wins=0
  lowest=
  for seed in 1 2 3; do
    line=$(grep "^{\"level\": $level," "$out/novice-$seed")
    [ "$(printf '%s' "$line" | field result)" = completed ] && wins=$((wins + 1))
    h=$(printf '%s' "$line" | field lowest_health)
    if [ -n "$h" ] && { [ -z "$lowest" ] || [ "$h" -lt "$lowest" ]; }; then lowest=$h; fi
  done
  t1=$(grep "^{\"level\": $level," "$out/expert-1" | field seconds)
  t2=$(grep "^{\"level\": $level," "$out/expert-2" | field seconds)
  median=$(awk -v a="${t1:-0}" -v b="${t2:-0}" 'BEGIN { printf "%.1f", (a + b) / 2 }')
  echo "| $level | $median s | $wins / 3 | ${lowest:-?} |"
  need=2
  [ "$level" -le 5 ] && need=3
  if [ "$wins" -lt "$need" ]; then
    echo "level $level: the novice won $wins of 3, needs $need" >&2
    status=1
  fi
done
[ $check = 1 ] && exit $status
exit 0
