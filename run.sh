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
if [ -x "$root/build/tools/ncrun/ncrun" ]; then
  echo "The Zormill window is not built yet; running the engine's command-line harness on a sample instead."
  exec "$root/build/tools/ncrun/ncrun" "$root/resources/samples/pocket.nc"
fi
echo "The Zormill window is not built yet: the engine and its libraries are built; ./test.sh runs their tests."
