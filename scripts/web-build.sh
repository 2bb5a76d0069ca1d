#!/usr/bin/env bash
# Builds the web version into build/web (index.html, index.js, index.wasm, index.data) with the
# `web` preset, after its libraries (scripts/web-deps.sh). Extra arguments go to the configure
# step (for example -DCMAKE_BUILD_TYPE=RelWithDebInfo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/web-deps.sh
# emcc's JS tools need acorn from Debian's node module folder, which node does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake --preset web "$@" >/dev/null
# IRONMANE_MAX_LOAD: start no new compiler while the load average is above it (./test builds this
# beside the desktop trees).
cmake --build --preset web -j"$(nproc)" ${IRONMANE_MAX_LOAD:+-- -l"$IRONMANE_MAX_LOAD"}
