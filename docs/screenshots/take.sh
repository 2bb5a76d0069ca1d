#!/usr/bin/env bash
# Takes the README's screenshots again with the game's own `screenshot` command, driving the
# game through the console with real taps (`tap X Y`, reference pixels of 1280x720) on a fresh
# save folder, offscreen.
#
#   docs/screenshots/take.sh [IRONMANE_BINARY]     (default: build/release/app/ironmane)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
game="${1:-$here/../../build/release/app/ironmane}"
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$game" --console --save-dir "$save" <<EOT
# The start-up scene waits 3 seconds, then its radial follows the menu scene's loading.
wait 2.98
step 2
screenshot $here/splash.png
until Canvas/MainMenu active 10
# A first start asks for the name: its field shows after the prompt; OK takes it.
wait 2.2
tap 640 316
type Canvas/NamePanel/Panel/Input Aigerim
tap 520 487
wait 1
screenshot $here/main_menu.png
# Settings, then its Close button.
tap 640 420
wait 0.5
screenshot $here/settings.png
tap 640 567
wait 0.3
# Play: level selection.
tap 640 320
wait 3
screenshot $here/level_selection.png
# Its play button: the first level's objective screen over the level.
tap 1090 637
wait 7
screenshot $here/objective.png
tap 980 625
wait 5
screenshot $here/play.png
quit
EOT
