#!/usr/bin/env bash
# Installs the Debian packages of one purpose, only those that are missing:
#   install-deps.sh player   what building and playing need (./play.sh)
#   install-deps.sh tests    that and the test toolchain (./test.sh)
set -euo pipefail

# To build the player and the headless runner, assemble our cartridges and play.
player=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libxcb1-dev libxcb-xkb-dev libsdl2-dev libsamplerate0-dev dasm libpng-dev
)
# To build and run every test: GoogleTest and Google Benchmark, the sanitizers and libFuzzer
# (clang), valgrind, speexdsp's resampler (only the stream benchmark compares it; the player does
# not need it), the Xvfb desktop tests (a display, window managers, screenshots, synthetic
# input), the sound checks, and the install checks (desktop entry, Debian package).
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind time
  libspeexdsp-dev
  xvfb xauth twm openbox x11-utils xdotool imagemagick
  sox
  desktop-file-utils lintian
)

case "${1:-}" in
  player) packages=("${player[@]}") ;;
  tests) packages=("${player[@]}" "${tests[@]}") ;;
  *) echo "usage: install-deps.sh player|tests" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
