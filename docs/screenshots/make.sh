#!/usr/bin/env bash
# The README's pictures of play in real levels, written by the game's own `screenshot` command
# in the offscreen window (1280x720): on foot at the well (level 3), on horseback at the ford
# (level 2), swimming the river (level 11) and aiming from the bow stand on the keep wall
# (level 4). Each level is reached as a player reaches it: the name panel, Play, the level
# selection's play button, the objective's PLAY (the save folder is told which levels are open
# first); then the stick (`touch` fingers), the HUD's buttons (`tap`) and the aim.
# PNGs over 300 kB are made smaller with pngquant when it is there.
#
#   docs/screenshots/make.sh [IRONMANE_BINARY]     (default: build/release/app/ironmane)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
game="${1:-$here/../../build/release/app/ironmane}"
if [ ! -x "$game" ]; then
  echo "error: no game at $game (./play builds it)" >&2
  exit 1
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# shoot LEVEL: runs the lines on standard input in LEVEL (0-based) after pressing its PLAY.
shoot() {
  local level="$1" save
  save="$(mktemp -d)"
  {
    echo "pref set CurrentLevelOfStoryOne int $level"
    echo "pref set LevelsOfStory_One int $((level + 1))"
    echo "load Menus"
    echo "until Canvas/MainMenu active 10"
    echo "wait 2.2"
    echo "tap 640 316"
    echo "type Canvas/NamePanel/Panel/Input Aigerim"
    echo "tap 520 487"
    echo "step 2"
    echo "tap 640 320"
    echo "step 2"
    echo "tap 1090 638"
    echo "until @GameStateManager.skipButton/PlayButton active 20"
    echo "tap 980 625"
    echo "step 2"
    cat
    echo "quit"
  } > "$save/script"
  if ! "$game" --script "$save/script" --save-dir "$save" --ads scripted > "$save/answers"; then
    echo "error: level $level: $(grep -m1 -E '^(error|fail):' "$save/answers")" >&2
    rm -rf "$save"
    return 1
  fi
  rm -rf "$save"
}

# On foot: the sword out against the raiders round the well.
shoot 2 << EOT
touch down 1 170 550
touch move 1 170 470
wait 6.2
touch up 1 170 470
wait 1.2
tap 1160 600
wait 0.25
screenshot $here/play_foot.png
EOT

# On horseback: in the saddle, riding for the ford with the companion.
shoot 1 << EOT
tap 850 628
wait 1.5
touch down 1 170 550
touch move 1 150 465
wait 2.4
screenshot $here/play_horse.png
touch up 1 150 465
EOT

# Swimming: east from the bank into the river. The swimming panel's stick takes over from the
# walking one at the water's edge, so the thumb is put down again there.
shoot 10 << EOT
touch down 1 170 550
touch move 1 170 470
wait 5.5
touch up 1 170 470
touch down 1 170 550
touch move 1 170 470
wait 3
screenshot $here/play_swim.png
touch up 1 170 470
EOT

# The bow stand: the bow taken up (its HUD button) and the view raised onto the
# archers on the wall, drawn (Q).
shoot 3 << EOT
wait 1
tap 824 664
wait 0.5
axis Mouse Y 1
wait 0.6
axis Mouse Y 0
key Q
wait 1.2
screenshot $here/play_bow.png
EOT

for png in "$here"/play_{foot,horse,swim,bow}.png; do
  if [ "$(stat -c %s "$png")" -gt 300000 ] && command -v pngquant > /dev/null; then
    pngquant --force --skip-if-larger --quality 60-90 --output "$png" "$png" || true
  fi
  echo "$png $(($(stat -c %s "$png") / 1024)) kB"
done
