#!/usr/bin/env bash
# A build of the player alone, as ./play.sh makes it, installs: everything cmake --install puts
# in place is built with the player. Configures and builds a scratch tree from the sources.
#   check_player_build.sh SOURCE_DIR
set -u
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Which files the player's build makes does not depend on optimisation or debugging information:
# unoptimised and without it, the scratch build takes a fraction of a release build's time.
cmake -S "$source" -B "$scratch/build" -G Ninja -DTENBROOK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-O0 >"$scratch/log" 2>&1 || { cat "$scratch/log"; echo "FAIL: configure"; exit 1; }
cmake --build "$scratch/build" --target tenbrook cartridges >"$scratch/log" 2>&1 || { tail -n 30 "$scratch/log"; echo "FAIL: the player's build"; exit 1; }
cmake --install "$scratch/build" --prefix "$scratch/prefix" >"$scratch/log" 2>&1 || { cat "$scratch/log"; echo "FAIL: cmake --install after the player's build"; exit 1; }
for file in bin/tenbrook bin/tenbrook-headless share/applications/tenbrook.desktop share/doc/tenbrook/copyright \
            share/icons/hicolor/256x256/apps/tenbrook.png; do
  [ -e "$scratch/prefix/$file" ] || { echo "FAIL: $file not installed"; exit 1; }
done
echo "the player's build installs"
