#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the Zormill control program
# in simulation.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
if [ -x "$root/build/apps/zormill" ]; then
  exec "$root/build/apps/zormill" -MT "$@"
fi
echo "The Zormill window is not built yet; running the engine's command-line harness on a sample instead."
if [ -x "$root/build/tools/ncrun/ncrun" ]; then
  exec "$root/build/tools/ncrun/ncrun" "$root/resources/samples/pocket.nc"
fi
echo "Nothing to start yet: the build and its tests are in place (./test.sh)."
