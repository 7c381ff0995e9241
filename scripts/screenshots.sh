#!/usr/bin/env bash
# Draws the pictures of docs/screenshots/: each control program as a new user first sees it, on the build
# tree's installation at 1280 x 1024 under a virtual X server, with a sample program open; for Zormill also
# its editor's dialogs and menu, and the window at 1024 x 768. The same test checks what it draws
# (tool-bar pictures, the editor's font, no warning at start). The set-up dialogs follow, each at its default
# size with no text cut short (the stock set-up's with the clamps' live preview), and Zormill with its tool
# changer at 1024 x 768. Zormill's 3D cell set up from a first start: the tool-height wizard's pages with the tool
# resting on the stock, the Manual vise's dialog and the vise in the cell. Zorlathe's verification window with the
# turning sample verified, its menu and its Verify Settings sheet follow. Then Zormill under each screen
# layout (Preparation, Run And Edit, Run, Graphic, the program screen) on screens of 1280 x 1024 and
# 1024 x 768, with Machine Info, the position window and the status bar (every text checked against its room,
# every layout's windows against what the guide names). Then each mill sample as a new user verifies it and runs
# it in the 3D cell (sample-*-verify.png, sample-*-3d.png), and the guide's pages for newcomers in the help window
# (help-*.png). Then the 3D control on its own: its host with the Zormill's cell and the control's property page.
# The welding cell in the host while its robot welds (simhost-welding-*.png). Then Send Tool to Corner in
# Zormill's 3D window (send-tool-to-corner.png). Last, the robot-tended Zormill and Zorlathe cells in the host
# (simhost-tended-*.png) and the robot on its slide between a belt and a rotary table (simhost-slide-robot.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target programs_tests dialogslook_tests cellsetuplook_tests cellwindow_tests fit_tests \
  turnverifylook_tests wkav_install_tree zormill samples_tests help_tests simhost_tests sim3dqt_tests cimhost_tests \
  robotswindow_tests robothost_tests weldhost_tests
out="$root/docs/screenshots"
mkdir -p "$out"
cd "$build/tests/programs"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./programs_tests
cd "$build/tests/dialogs/look"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./dialogslook_tests
cd "$build/tests/cellview/setup"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./cellsetuplook_tests
cd "$build/tests/cellview/window"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./cellwindow_tests --gtest_filter='CellSetUp.*:*KavRouterCell.Opens*:LatheCellWindow.*:LatheCellCommands.*'
cd "$build/tests/verify/turning/look"
for size in 1280x1024 1024x768; do
  WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 ${size}x24" ./turnverifylook_tests
done
cd "$build/tests/fit"
for size in 1280x1024 1024x768; do
  WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 ${size}x24" ./fit_tests
done
cd "$build/tests/samples"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./samples_tests --gtest_filter='*/InstalledSamples.*/zormill'
cd "$build/tests/help"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./help_tests
cd "$build/tests/simhost"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./simhost_tests --gtest_filter='SimHost.PipedLines*:SimHost.TheRobotCell*'
cd "$build/tests/sim3dqt"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./sim3dqt_tests --gtest_filter='ControlWidget.ThePropertyPage*'
cd "$build/tests/cimhost"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./cimhost_tests --gtest_filter='CimHost.*Pictures'
cd "$build/tests/weldhost"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./weldhost_tests --gtest_filter='WeldHost.Pictures*'
cd "$build/tests/robots/window"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./robotswindow_tests
cd "$build/tests/robothost"
WKAV_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" ./robothost_tests --gtest_filter='TendedCellPictures.*'
echo "Pictures written to $out"
