#!/usr/bin/env bash
# Runs the bot over LEVELS and checks each level's JSON line.
#   run_bot.sh IRONMANE MODE LEVELS [SEED...]
# MODE complete: every level must end "completed" (for each SEED).
# MODE still:    the bot stands still; every level must end "failed" or "timeout".
# BOT_SKILL=novice in the environment: the bot plays with a person's limits (--skill novice).
set -uo pipefail
game=$1 mode=$2 levels=$3
shift 3
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1)
# How many levels LEVELS names ("all", "3", "1-9", "2,5,7-9").
count_levels() {
  local n=0 part
  [ "$1" = all ] && { echo 20; return; }
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then n=$((n + ${part#*-} - ${part%-*} + 1)); else n=$((n + 1)); fi
  done
  echo $n
}
want=$(count_levels "$levels")
status=0
for seed in "${seeds[@]}"; do
  extra=()
  [ "$mode" = still ] && extra=(--stand-still)
  [ -n "${BOT_SKILL:-}" ] && extra+=(--skill "$BOT_SKILL")
  out=$("$game" --headless --autoplay "$levels" --seed "$seed" "${extra[@]}" 2>/tmp/autoplay-$$.err)
  rc=$?
  echo "$out"
  lines=$(printf '%s\n' "$out" | grep -c '^{"level"')
  if [ "$lines" -ne "$want" ]; then
    echo "seed $seed: $lines result lines for $want levels (exit $rc)"; cat /tmp/autoplay-$$.err
    status=1
  fi
  while IFS= read -r line; do
    result=$(printf '%s' "$line" | sed -n 's/.*"result": "\([a-z]*\)".*/\1/p')
    case "$mode:$result" in
      complete:completed|still:failed|still:timeout) ;;
      *) echo "seed $seed: unexpected: $line"; status=1 ;;
    esac
  done < <(printf '%s\n' "$out" | grep '^{"level"')
  if grep -q "^layout:" /tmp/autoplay-$$.err; then grep "^layout:" /tmp/autoplay-$$.err; status=1; fi
  rm -f /tmp/autoplay-$$.err
done
exit $status
