#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and run the tool; with --test, also what
# the tests, the fuzz targets and the benchmarks need.
set -euo pipefail

# Building (compiler, CMake, Qt, ICU, CLI11, Boost's headers) and running the window (Chinese
# fonts).
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libicu-dev libcli11-dev libboost-dev
  fonts-noto-cjk fonts-wqy-microhei
)
if [ "${1:-}" = --test ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth desktop-file-utils man-db groff-base
    clang-14 libclang-rt-14-dev clang-format-14
    python3
  )
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
