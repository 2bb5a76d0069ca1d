#!/usr/bin/env bash
# Fails on an include that points the wrong way between the source areas:
#   - up a layer: engine/ includes nothing above it; kits/, sdk/ and backend/ sit on the engine
#     and not on each other; game/ sits on engine/, kits/ and sdk/; app/ may include them all;
#   - across the folders of game/ in a cycle (levelflow -> frontend -> levelflow, ...);
#   - up or across the layers of kits/ (the table below: a kit folder includes only folders of
#     lower layers), and round a cycle of kits/ folders.
# Tests, benchmarks and tools may include any area. Prints each offending include with its
# file and line. With a directory argument, checks that tree instead of this repository.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

# What each area may include besides itself.
declare -A allowed=(
  [engine]=""
  [kits]="engine"
  [sdk]="engine"
  [backend]="engine"
  [game]="engine kits sdk"
  [app]="engine kits sdk backend game"
)

# The layers of kits/, lowest first. A folder may include the folders of the layers below its
# own and nothing above or beside it; a new folder takes its place here.
declare -A kits_layer=(
  [render]=0 [tween]=0 [controls]=0 [cutscene]=0  # the platform pieces: the engine alone
  [base]=1                                        # Health, Motion, blows, the view state
  [actions]=2 [minimap]=2                         # trigger zones, the map
  [character]=3                                   # the controller and its modes, the camera
  [combat]=4 [horse]=4                            # the bow; the horse
  [items]=5 [ai]=5                                # what is held; the fighters
)

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- \
    'engine/*' 'kits/*' 'sdk/*' 'backend/*' 'game/*' 'app/*' | grep -E '\.(cpp|h|hpp|inc)$' || true)
else
  files=$(find engine kits sdk backend game app -type f \( -name '*.cpp' -o -name '*.h' \
    -o -name '*.hpp' -o -name '*.inc' \) 2>/dev/null || true)
fi

present=()
for f in $files; do [ -f "$f" ] && present+=("$f"); done

bad=0
edges=$(mktemp)
kit_edges=$(mktemp)
trap 'rm -f "$edges" "$kit_edges"' EXIT

# One pass over every file: "file:line:#include "target"".
while IFS=: read -r f line text; do
  target="${text#*\"}"
  target="${target%%\"*}"
  area="${f%%/*}"
  to="${target%%/*}"
  [ "$to" = "$target" ] && continue  # "Local.h": same folder
  [ -n "${allowed[$to]+x}" ] || continue  # not one of the areas (a system or third-party path)
  if [ "$to" != "$area" ]; then
    case " ${allowed[$area]} " in
      *" $to "*) ;;
      *)
        echo "$f:$line: $area/ must not include $target (points up or across a layer)"
        bad=1
        ;;
    esac
  elif [ "$area" = kits ]; then
    rest="${f#kits/}"
    case "$rest" in */*) sub="${rest%%/*}" ;; *) sub="" ;; esac
    rest="${target#kits/}"
    case "$rest" in */*) tosub="${rest%%/*}" ;; *) tosub="" ;; esac
    if [ -z "$sub" ] || [ -z "${kits_layer[$sub]+x}" ]; then
      echo "$f:$line: kits/${sub:+$sub/} is in no layer of kits/ (the table in $0)"
      bad=1
    elif [ -z "$tosub" ] || [ -z "${kits_layer[$tosub]+x}" ]; then
      echo "$f:$line: kits/$sub/ includes $target, which is in no layer of kits/"
      bad=1
    elif [ "$tosub" != "$sub" ]; then
      if [ "${kits_layer[$tosub]}" -ge "${kits_layer[$sub]}" ]; then
        echo "$f:$line: kits/$sub/ must not include $target (points up or across the layers of kits/)"
        bad=1
      fi
      echo "$sub $tosub $f:$line" >>"$kit_edges"
    fi
  elif [ "$area" = game ]; then
    # The game folder of a path: game/levelflow/X.cpp -> levelflow; game/X.cpp -> game.
    rest="${f#game/}"
    case "$rest" in */*) sub="${rest%%/*}" ;; *) sub="game" ;; esac
    rest="${target#game/}"
    case "$rest" in */*) tosub="${rest%%/*}" ;; *) tosub="game" ;; esac
    [ "$tosub" != "$sub" ] && echo "$sub $tosub $f:$line" >>"$edges"
  fi
done < <([ ${#present[@]} -eq 0 ] ||
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${present[@]}" /dev/null)

# A cycle among the folders of an area: tsort names the folders on it. Prints each include on
# it and fails.
cycles() {
  local area=$1 list=$2 loop members from to where
  [ -s "$list" ] || return 0
  if ! loop=$(cut -d' ' -f1,2 "$list" | sort -u | tsort 2>&1 >/dev/null); then
    members=$(echo "$loop" | grep -v 'input contains a loop' | sed 's/^tsort: //' | sort -u)
    echo "the folders of $area/ include each other in a cycle:" $members
    while read -r from to where; do
      if echo "$members" | grep -qx "$from" && echo "$members" | grep -qx "$to"; then
        echo "  $where: $area/$from -> $area/$to"
      fi
    done <"$list"
    bad=1
  fi
}
cycles game "$edges"
cycles kits "$kit_edges"

if [ $bad -ne 0 ]; then exit 1; fi
echo "includes: every area includes only the layers below it, kits/ folders only the layers" \
  "below theirs, game/ and kits/ folders without a cycle"
