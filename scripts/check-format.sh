#!/usr/bin/env bash
# Fails when a tracked C++ file differs from .clang-format, naming each one.
# With --fix, rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
[ "${1:-}" = "--fix" ] && fix=1
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ $fix -eq 1 ]; then
  printf '%s\n' $files | xargs -r clang-format -i --style=file
  echo "formatting: rewritten"
  exit 0
fi
# One clang-format process over every file: a process per file costs most of a minute on two cores.
if ! out=$(printf '%s\n' $files | xargs -r clang-format --dry-run -Werror --style=file 2>&1); then
  echo "These files differ from .clang-format (scripts/check-format.sh --fix rewrites them):"
  printf '%s\n' "$out" | grep -oE '^[^:]+\.(cpp|h)' | sort -u | sed 's/^/  /'
  exit 1
fi
echo "formatting: clean"
