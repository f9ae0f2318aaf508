#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), configures and builds.
# Idempotent: with everything in place it is a no-op build.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3 python3-dbfread
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libzip-dev zipcmp libgif-dev libshp-dev libcurl4-openssl-dev libxmlsec1-dev libxmlsec1-openssl xmlsec1 libssl-dev qtkeychain-qt6-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n xvfb xauth x11-utils fonts-liberation fonts-dejavu-core poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The compiler cache lives outside the clone so that clean clones reuse it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/formia-ccache}"
# Paths relative to the clone, so that every clone and work tree shares the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
BUILD_DIR="${FORMIA_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
