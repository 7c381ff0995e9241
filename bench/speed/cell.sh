#!/usr/bin/env bash
# The Zormill's 3D cell while it cuts its 512 x 512-cell stock: the frame at 1024 x 768 drawn by Mesa's software
# renderer (llvmpipe) under a virtual X server, and a cutting "CNCSETPOS" with its recolouring (no drawing).
# Also the robot cell's frame (ZORMILLROBOT.3DC, the robot turning with a part in its gripper) drawn the same way.
# Prints one "name value" line a figure, in milliseconds: the frames' medians, the command's mean.
#
#   bench/speed/cell.sh      (WKAV_BUILD as in lib.sh)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
frame=$speed_build/bench/cellsim/cellsimgl_bench
cut=$speed_build/bench/cellsim/cellsim_bench
speed_need "$frame" "$cut"
speed_scratch

LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$frame" --benchmark_format=csv > "$speed_tmp/frame.csv" 2> /dev/null
"$cut" --benchmark_filter=BM_CncSetPosCuttingPass --benchmark_min_time=2 --benchmark_format=csv \
  > "$speed_tmp/cut.csv" 2> /dev/null

echo "load $(speed_load | tr " " "/")"
echo "frame_ms $(speed_csv "$speed_tmp/frame.csv" 'BM_CellFrameWhileCutting.*_median' real_time)"
echo "robot_frame_ms $(speed_csv "$speed_tmp/frame.csv" 'BM_RobotCellFrame.*_median' real_time)"
echo "cncsetpos_ms $(speed_csv "$speed_tmp/cut.csv" BM_CncSetPosCuttingPass real_time)"
