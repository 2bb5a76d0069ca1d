#!/usr/bin/env bash
# Runs a game command as a first start: on a save folder no run has made (no programs.cache, a
# fresh store), made under FRESH_ROOT (default: the temporary folder). With --cold, Mesa's own
# shader cache is a fresh folder too, as for a player whose driver has never seen the game's
# shaders. bench/startup_game.sh --first and --cold time starts through it.
#
#   fresh_start.sh [--cold] GAME [ARGS...]
set -euo pipefail
cold=0
if [ "${1:-}" = --cold ]; then
  cold=1
  shift
fi
dir="$(mktemp -d "${FRESH_ROOT:-${TMPDIR:-/tmp}}/ironmane-first-XXXXXX")"
if [ "$cold" -eq 1 ]; then
  export MESA_SHADER_CACHE_DIR="$dir/mesa"
fi
exec "$@" --save-dir "$dir/save"
