#!/usr/bin/env bash
# Draws the pictures of docs/screenshots/: each control program as a new user first sees it, on the build
# tree's installation at 1280 x 1024 under a virtual X server, with a sample program open; for Zormill also
# its editor's dialogs and menu, and the window at 1024 x 768. The same test checks what it draws
# (tool-bar pictures, the editor's font, no warning at start). The set-up dialogs follow, each at its default
# size with no text cut short (the stock set-up's with the clamps' live preview), and Zormill with its tool
# changer at 1024 x 768. Zorlathe's verification window with the turning sample verified, its menu and its
# Verify Settings sheet follow. Last, Zormill under each screen
# layout on screens of 1280 x 1024 and 1024 x 768, with Machine Info, the position window and the status bar
# (every text checked against its room).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target programs_tests dialogslook_tests cellsetuplook_tests turnverifylook_tests fit_tests \
  wkav_install_tree zormill
out="$root/docs/screenshots"
mkdir -p "$out"
cd "$build/tests/programs"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./programs_tests
cd "$build/tests/dialogs/look"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./dialogslook_tests
cd "$build/tests/cellview/setup"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./cellsetuplook_tests
cd "$build/tests/verify/turnlook"
for size in 1280x1024 1024x768; do
  WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 ${size}x24" ./turnverifylook_tests
done
cd "$build/tests/fit"
for size in 1280x1024 1024x768; do
  WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 ${size}x24" ./fit_tests
done
echo "Pictures written to $out"
