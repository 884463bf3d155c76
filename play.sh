#!/usr/bin/env bash
# Sets up everything that is missing, builds, and starts the player in games/, the folder that
# holds our cartridges (refreshed from the build on every start) and the catalogue's files.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh" player
# Only the player and our cartridges: the tests are ./test.sh's to build.
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
cmake --build "$top/build" --target tenbrook cartridges
games="$top/games"
mkdir -p "$games"
[ -f "$games/.gitignore" ] || printf '*\n' >"$games/.gitignore" # nothing in games/ is committed
cp -f "$top/build/cartridges/"*.bin "$games/"
cd "$games"
exec "$top/build/ui/tenbrook" "$@" # options and a cartridge go to the player
