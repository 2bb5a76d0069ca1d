#!/usr/bin/env bash
# Photographs the kits at work in the test arena through the real window (SDL's offscreen
# video, 1280x720): walking, each weapon's swing, aiming and shooting the bow, riding, swimming,
# climbing. Writes docs/screens/3x_arena_*.png.
#
#   tools/arena_screens.sh [IRONMANE_BINARY]     (default: build/release/app/ironmane)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$here/build/release/app/ironmane}"
out="$here/docs/screens"
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$game" --console --save-dir "$save" --ads scripted <<EOT
load TestArena
wait 0.5
# Walking towards the raider.
axis Vertical 1
wait 0.7
screenshot $out/30_arena_walk.png
axis Vertical 0
wait 0.3
# Each melee weapon, seen from the side, caught mid-swing.
axis Mouse X 1
wait 0.75
axis Mouse X 0
key 2
wait 0.3
key J
wait 0.3
screenshot $out/31_arena_axe.png
wait 0.8
key 3
wait 0.3
key J
wait 0.2
screenshot $out/32_arena_sword_and_shield.png
wait 0.8
key 4
wait 0.3
key J
wait 0.35
screenshot $out/33_arena_great_sword.png
wait 1
# The bow: aiming narrows the view and shows the crosshair; then the arrow flies.
key 5
wait 0.3
key Z
wait 0.8
screenshot $out/34_arena_bow_aim.png
key J
wait 0.12
screenshot $out/35_arena_arrow.png
key Z
wait 0.5
# Riding: up to the horse, on, and away.
call ThirdPersonController WarpTo [4.5,0,-7] 90
call ThirdPersonCamera SetTarget Player
wait 0.3
key F
wait 0.2
axis Vertical 1
wait 1.2
screenshot $out/36_arena_mounted.png
axis Vertical 0
key F
wait 0.5
# Swimming in the pool.
call ThirdPersonController WarpTo [-15,0,7] 0
call ThirdPersonCamera SetTarget Player
wait 0.3
axis Vertical 1
wait 2.5
axis Vertical 0
wait 0.3
screenshot $out/37_arena_swim.png
# Climbing the cliff.
call ThirdPersonController WarpTo [10,0,-2] 90
call ThirdPersonCamera SetTarget Player
wait 0.2
axis Vertical 1
wait 1.0
wait 0.9
axis Vertical 0
screenshot $out/38_arena_climb.png
quit
EOT
