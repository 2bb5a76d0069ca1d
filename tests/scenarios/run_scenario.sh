#!/usr/bin/env bash
# Runs one scenario script against a fresh save folder. A line "### restart" ends one run of
# the game and starts the next on the same save folder, as a player closing and reopening it.
# Extra arguments go to every run of ironmane.
set -uo pipefail
exe="$1"; script="$2"; shift 2
save="$(mktemp -d)"
parts="$(mktemp -d)"
trap 'rm -rf "$save" "$parts"' EXIT
awk -v dir="$parts" 'BEGIN{n=0; f=sprintf("%s/part%03d", dir, n)} /^### restart/{n++; f=sprintf("%s/part%03d", dir, n); next} {print > f}' "$script"
status=0
for part in "$parts"/part*; do
  [ -f "$part" ] || continue
  echo "--- run: $(basename "$part")"
  "$exe" --headless --save-dir "$save" --script "$part" "$@"
  rc=$?
  if [ $rc -ne 0 ]; then status=$rc; fi
done
exit $status
