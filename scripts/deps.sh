#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
packages=(
  cmake ninja-build gcc g++ pkg-config
  libgmp-dev libmpfr-dev libfmt-dev libpcre2-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libimgui-dev libstb-dev libglfw3-dev libgl-dev libx11-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
  librsvg2-dev libcairo2-dev libfontconfig-dev
  wordnet-base
)
# The window test needs a virtual display and its tools; the program itself does not.
if [ "${1:-}" = "--tests" ]; then
  packages+=(xvfb xdotool x11-utils imagemagick)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
