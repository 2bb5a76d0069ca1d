#!/usr/bin/env bash
# Builds the web version and runs its browser test (tests/web/browser_test.mjs) in Debian's
# headless Chromium. Arguments go to the web build's configure step.
#
# ./test runs the two halves apart: `--build-only` while the desktop build and CTest run (the
# build is independent of them), then `--built` on its own, since the browser test plays the
# game in real time and must not share the CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=1
play=1
case "${1:-}" in
  --build-only) play=0; shift ;;
  --built) build=0; shift ;;
esac

# scripts/deps.sh has installed these; a machine where Debian has none of them gets a clear line
# instead of a silent pass.
for tool in emcc chromium node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web: SKIPPED: $tool is not installed and scripts/deps.sh could not install it"
    exit 0
  fi
done

# playwright-core only (its own browser download is never used: the test starts Debian's
# Chromium), from npm, kept under build/ between runs.
tools="$root/build/web-test"

if [ "$build" = 1 ]; then
  start=$SECONDS
  scripts/web-build.sh "$@"
  echo "web: built in $((SECONDS - start)) s"

  mkdir -p "$tools"
  cp tests/web/package.json "$tools/package.json"
  want=$(node -p 'require("./tests/web/package.json").dependencies["playwright-core"]')
  have=$(node -p 'try { require(process.argv[1]).version } catch { "" }' \
    "$tools/node_modules/playwright-core/package.json" 2>/dev/null || true)
  if [ "$have" != "$want" ]; then
    (cd "$tools" && npm install --no-audit --no-fund --no-package-lock --loglevel=error >/dev/null)
  fi
fi

if [ "$play" = 1 ]; then
  IRONMANE_NODE_MODULES="$tools/node_modules" node tests/web/browser_test.mjs "$root/build/web"
fi
