#!/usr/bin/env bash
# Started with no display at all (no X, no Wayland, no SDL_VIDEODRIVER), the game must not run
# on in an invisible window: it says in one line that the window does not open and what to do
# instead, and exits with 1. Nothing else of SDL's or its libraries' reaches the terminal.
set -uo pipefail
exe="$1"
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
err="$save/stderr"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=dummy \
  timeout 60 "$exe" --save-dir "$save" > "$save/stdout" 2> "$err"
rc=$?
fail() {
  echo "no_display: $1" >&2
  echo "--- stderr:" >&2
  cat "$err" >&2
  exit 1
}
[ "$rc" -eq 124 ] && fail "still running after 60 s (an invisible window?)"
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
grep -q '^ironmane: the window does not open: no display.*; --headless runs without a window$' "$err" ||
  fail "no line saying the window does not open and what to do"
lines="$(grep -c . "$err")"
[ "$lines" -eq 1 ] || fail "$lines lines on stderr, expected 1"
# With a driver asked for by name, drawing off screen is what was wanted: the game starts.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 60 "$exe" --save-dir "$save" --frames 3 \
  > /dev/null 2> "$err"
rc=$?
[ "$rc" -eq 0 ] || fail "with SDL_VIDEODRIVER=offscreen: exit status $rc, expected 0"
exit 0
