#!/usr/bin/env bash
# A start in a window on a machine whose sound system has nothing to say is quiet on the
# terminal: ALSA's own error lines never reach it. With --verbose the log says in one line
# that the game runs silent (or nothing, where a sound card answers).
set -uo pipefail
exe="$1"
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
err="$save/stderr"
fail() {
  echo "quiet_without_sound: $1" >&2
  echo "--- stderr:" >&2
  cat "$err" >&2
  exit 1
}
# ALSA asked for by name, so that a machine with a sound server still goes through it.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa timeout 60 "$exe" --save-dir "$save" --frames 120 \
  > /dev/null 2> "$err" || fail "exit status $?"
[ -s "$err" ] && fail "something reached the terminal"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa timeout 60 "$exe" --save-dir "$save" --frames 120 \
  --verbose > /dev/null 2> "$err" || fail "exit status $? with --verbose"
grep -q 'ALSA lib' "$err" && fail "ALSA's own lines reached the terminal"
silent="$(grep -c 'audio: .*the game runs silent' "$err")"
[ "$silent" -le 1 ] || fail "$silent lines about the silence"
exit 0
