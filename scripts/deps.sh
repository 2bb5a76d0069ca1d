#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
set -euo pipefail

IRONMANE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl1-mesa-dri
  libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format lld
  # The web version (scripts/web-build.sh) and its browser test: the compiler, the source
  # packages its libraries are built from, and the browser.
  emscripten dpkg-dev tcl nodejs chromium
)
# Packages named on the command line too: the benchmarks that need more (bench/peer_figures.sh)
# install theirs through this script, and the game's build never needs them.
IRONMANE_PACKAGES+=("$@")

missing=()
for p in "${IRONMANE_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  echo "Not running as root: asking sudo for permission to run apt-get."
  SUDO=(sudo)
else
  echo "error: packages are missing (${missing[*]}) and this user can neither run apt-get as root nor use sudo." >&2
  echo "Install them as root: apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
