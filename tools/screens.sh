#!/usr/bin/env bash
# Photographs every screen a player meets, through the real window (SDL's offscreen video when
# no display is set), into docs/screens/NN_name.png at 1280x720.
#
#   tools/screens.sh [BUILD_DIR]     (default: build/qa; configure it with
#     cmake -S . -B build/qa -G Ninja -DCMAKE_BUILD_TYPE=Release -DIRONMANE_BUILD_TESTS=OFF)
#
# Each run starts on a fresh save folder, so the pictures do not depend on anyone's progress.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/qa}"
exe="$build/app/ironmane"
out="$root/docs/screens"
if [ ! -x "$exe" ]; then
  echo "screens: no $exe; build it with: cmake --build $build --target ironmane" >&2
  exit 2
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs the console lines on standard input in a window on a fresh save folder; any error: or
# fail: answer stops the script, so a picture of the wrong screen is never kept silently.
run() {
  local name="$1" save="$work/save-$1"
  mkdir -p "$save"
  sed "s|@OUT@|$out|g" > "$work/$name.script"
  if ! "$exe" --script "$work/$name.script" --save-dir "$save" --ads scripted > "$work/$name.log" 2>&1; then
    echo "screens: run '$name' failed:" >&2
    paste -d' ' <(grep -v '^#' "$work/$name.script" | grep -v '^$') "$work/$name.log" | grep -E 'error:|fail:' >&2 || cat "$work/$name.log" >&2
    exit 1
  fi
}

# The start-up screen: its radial fills over a few frames, too quickly to aim one wait at, so
# every frame of that stretch is photographed and the one showing the most progress short of
# the menus is kept.
splash() {
  local save="$work/save-splash" script="$work/splash.script"
  mkdir -p "$save"
  { echo "wait 2.6"
    for i in $(seq -w 1 40); do
      echo "text Canvas/LoadingScreen/LoadingText"
      echo "screenshot $work/splash_$i.png"
      echo "step"
    done; } > "$script"
  # Once the menus are in, the loading screen's address no longer resolves: that run ends in
  # errors by design, and the answers say which pictures show it.
  "$exe" --script "$script" --save-dir "$save" --ads scripted > "$work/splash.log" 2> "$work/splash.err" || true
  local best="" i=0 answer
  while IFS= read -r answer; do
    case "$answer" in
      '"'[0-9]*'%"') best="$(printf '%02d' $((i / 3 + 1)))" ;;
    esac
    i=$((i + 1))
  done < <(sed -n '2,$p' "$work/splash.log")
  if [ -z "$best" ] || [ ! -f "$work/splash_$best.png" ]; then
    echo "screens: the loading screen never showed its progress" >&2
    cat "$work/splash.log" >&2
    exit 1
  fi
  cp "$work/splash_$best.png" "$out/01_splash.png"
}
splash

# The menus, as a first-time player finds them: the name is asked for at once.
run menus <<'SCRIPT'
until Canvas/MainMenu active 10
expect active Canvas/NamePanel == true
wait 2.2
click Canvas/NamePanel/Panel/Ok
wait 2
expect active Canvas/NamePanel/Panel/Required == true
screenshot @OUT@/03_name_panel.png
type Canvas/NamePanel/Panel/Input Aigerim
click Canvas/NamePanel/Panel/Ok
wait 0.5
screenshot @OUT@/02_main_menu.png
click Canvas/MainMenu/Rate
step 2
screenshot @OUT@/04_rate_panel.png
click Canvas/RatePanel/Panel/Like/Yes
step 2
screenshot @OUT@/05_rate_panel_store.png
click Canvas/RatePanel/Panel/Rate/Later
click Canvas/MainMenu/Settings
step 2
screenshot @OUT@/06_settings_panel.png
toggle Canvas/SettingsPanel/Panel/Medium on
step 2
expect active Canvas/SettingsPanel/Panel/ApplyingQuality == true
screenshot @OUT@/07_settings_quality.png
wait 2.2
click Canvas/SettingsPanel/Panel/Close
pref set LevelsOfStory_One int 3
pref set LevelStars0 int 3
pref set LevelStars1 int 2
click Canvas/MainMenu/Play
step 2
expect active Canvas/LevelSelection/Pages/Page1 == true
expect active Canvas/LevelSelection/Pages/Page1/Level1/Stars == true
# The objective types itself out; the picture waits for the whole text. A tap on locked
# level 5 shakes its lock and says what opens it.
wait 4
tap 712 320
step 4
expect active Canvas/LevelSelection/LockedHint == true
screenshot @OUT@/08_level_selection.png
click Canvas/LevelSelection/Back
pref set LevelsOfStory_One int 8
click Canvas/MainMenu/Play
step 2
expect active Canvas/LevelSelection/Pages/Page2 == true
wait 4
screenshot @OUT@/09_level_selection_page2.png
# Paged away from the chosen level: the panel names the page instead of a mission out of sight.
click Canvas/LevelSelection/Previous
wait 3
expect text Canvas/LevelSelection/ObjectivePanel/Mission == "Levels 1–5"
screenshot @OUT@/29_page_without_selection.png
click Canvas/LevelSelection/Story2
step 2
expect active Canvas/LevelSelection/StoryLocked == true
screenshot @OUT@/28_story_locked.png
click Canvas/LevelSelection/Story1
click Canvas/LevelSelection/Back
pref set LevelsOfStory_One int 21
click Canvas/MainMenu/Play
step 2
expect text Canvas/LevelSelection/ObjectivePanel/Mission == "Story complete"
wait 8
screenshot @OUT@/22_story_complete.png
click Canvas/LevelSelection/Back
click Canvas/MainMenu/Characters
click Canvas/CharacterSelection/Skins/Group0/Skin2
wait 3.2
expect text Canvas/CharacterSelection/Shop/Status/Label == "Selected"
screenshot @OUT@/23_character_selected.png
click Canvas/CharacterSelection/Next
step 2
expect active Canvas/CharacterSelection/Lock == true
screenshot @OUT@/10_character_locked.png
click Canvas/CharacterSelection/Skins/Group1/Skin3
wait 3.2
screenshot @OUT@/11_character_skins.png
click Canvas/CharacterSelection/Shop/Buy
step 2
expect active Canvas/NeedCashDialog == true
screenshot @OUT@/12_need_cash_dialog.png
click Canvas/NeedCashDialog/Panel/Close
click Canvas/CharacterSelection/Back
SCRIPT

# Timed levels: index 5 (two minutes, with the minimap) from its objective to its pause and
# endings, and index 3 (one minute) to its time over.
run level <<'SCRIPT'
until Canvas/MainMenu active 10
pref set LevelsOfStory_One int 6
pref set CurrentLevelOfStoryOne int 5
load StoryOne_Levels
wait 4
screenshot @OUT@/13_objective.png
click @GameStateManager.skipButton/PlayButton
ads admob banner loaded
wait 2
expect active @GameStateManager.miniMapObject == true
screenshot @OUT@/14_in_play.png
# Escape pauses, as the pause control does.
key back
step 2
expect active @GameStateManager.gamePauseScreen == true
screenshot @OUT@/15_pause.png
click @GameStateManager.gamePauseScreen/Panel/Resume
# The frame-time readout (F3) on its plate, over the banner.
call FPSDisplay Toggle
step 2
screenshot @OUT@/39_frame_readout.png
call FPSDisplay Toggle
wait 3
kill Level_06/Raider_1
call GameStateManager LevelCompleted
step 2
screenshot @OUT@/16_completed.png
load StoryOne_Levels
step 2
click @GameStateManager.skipButton/PlayButton
call GameStateManager LevelFailed
wait 2
screenshot @OUT@/17_failed.png
# The skip-level video paid: the failed screen gives way to the completed one.
call GameStateManager SkipTheLevel
step 2
expect active @GameStateManager.levelFailScreen == false
screenshot @OUT@/19_skipped.png
pref set CurrentLevelOfStoryOne int 3
load StoryOne_Levels
step 2
click @GameStateManager.skipButton/PlayButton
wait 61
expect active @GameStateManager.timesUpText == true
screenshot @OUT@/18_time_over.png
SCRIPT

# The goal on screen: a pin over it with its distance, then, the view turned away, the arrow at
# the edge; and the swimming hint over the river (index 4, the market's flags; index 10).
run goal <<'SCRIPT'
until Canvas/MainMenu active 10
pref set CurrentLevelOfStoryOne int 4
load StoryOne_Levels
step 2
click @GameStateManager.skipButton/PlayButton
ads admob banner loaded
wait 2
expect active Canvas/GameplayScreen/GoalPointer/Marker == true
screenshot @OUT@/25_goal_marker.png
axis Mouse X 1
wait 1.5
axis Mouse X 0
step 2
expect active Canvas/GameplayScreen/GoalPointer/EdgeArrow == true
screenshot @OUT@/26_goal_edge_arrow.png
pref set CurrentLevelOfStoryOne int 10
load StoryOne_Levels
step 2
click @GameStateManager.skipButton/PlayButton
axis Vertical 1
until Canvas/GameplayScreen/Controls/SwimControl active 15
wait 1
axis Vertical 0
step 2
screenshot @OUT@/27_swim_hint.png
SCRIPT

# The first level's walking tips, low on the screen, worded for the keyboard and mouse that
# the taps of this run stand for.
run tips <<'SCRIPT'
until Canvas/MainMenu active 10
click Canvas/NamePanel/Panel/Close
tap 640 320
until Canvas/LevelSelection active 5
tap 1090 638
until @GameStateManager.skipButton/PlayButton active 15
tap 980 625
until Level_01/TutorialCanvas/Tip1 active 10
step 2
expect text Level_01/TutorialCanvas/Tip1/Text == "Walk with W A S D or the arrow keys."
screenshot @OUT@/24_first_level_tip.png
SCRIPT

# A full-screen rewarded video for free coins: counting down to its reward, then earned (the
# video network's ad stays up until the player closes it).
run ad <<'SCRIPT'
until Canvas/MainMenu active 10
ads videonet rewardedVideo ready
click Canvas/MainMenu/FreeCoins
wait 1
screenshot @OUT@/20_ad_countdown.png
wait 15
screenshot @OUT@/21_ad_earned.png
SCRIPT

# Committed pictures stay small: a picture past 400 KB (the 3D scenes) gets a 256-colour
# palette with pngquant (Debian's pngquant), which keeps it readable.
for f in "$out"/*.png; do
  if [ "$(stat -c %s "$f")" -gt 400000 ]; then
    if command -v pngquant > /dev/null; then
      pngquant --force --skip-if-larger --output "$f" 256 -- "$f" || true
    else
      echo "screens: $(basename "$f") is over 400 KB; install pngquant to shrink it" >&2
    fi
  fi
  echo "$(basename "$f") $(( $(stat -c %s "$f") / 1024 )) KB"
done
