#!/usr/bin/env bash
# Fails on an include that points the wrong way between the source areas:
#   - up a layer: engine/ includes nothing above it; kits/, sdk/ and backend/ sit on the engine
#     and not on each other; game/ sits on engine/, kits/ and sdk/; app/ may include them all;
#   - across the folders of game/ in a cycle (levelflow -> frontend -> levelflow, ...).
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
trap 'rm -f "$edges"' EXIT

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

# A cycle among the folders of game/: tsort names the folders on it.
if [ -s "$edges" ]; then
  if ! loop=$(cut -d' ' -f1,2 "$edges" | sort -u | tsort 2>&1 >/dev/null); then
    members=$(echo "$loop" | grep -v 'input contains a loop' | sed 's/^tsort: //' | sort -u)
    echo "the folders of game/ include each other in a cycle:" $members
    while read -r from to where; do
      if echo "$members" | grep -qx "$from" && echo "$members" | grep -qx "$to"; then
        echo "  $where: game/$from -> game/$to"
      fi
    done <"$edges"
    bad=1
  fi
fi

if [ $bad -ne 0 ]; then exit 1; fi
echo "includes: every area includes only the layers below it, game/ folders without a cycle"
