#!/usr/bin/env bash
# Sets up everything that is missing, builds, and starts the player in the folder of our cartridges.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" build
cd "$top/build/cartridges"
exec "$top/build/ui/tenbrook"
