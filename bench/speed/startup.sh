#!/usr/bin/env bash
# Start-up as a user meets it: a control program started in simulation (-MT) under a virtual X server, timed from
# the start to its main window on screen; the Zormill opens its 3D window as it starts. The first start (which
# writes the user's settings and shows its notice) is left out of the figure; the next starts are timed.
# Prints one "name value" line a figure: the median and the slowest of the timed starts, in seconds.
#
#   bench/speed/startup.sh [PROGRAM] [RUNS]      (zormill and 7 by default; WKAV_BUILD as in lib.sh)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=${1:-zormill}
runs=${2:-7}
speed_program_rig "$program"

speed_first_start "$program"
for ((i = 0; i < runs; i++)); do
  speed_start_program "$program"
  echo "$speed_window_s" >> "$speed_tmp/starts"
  speed_stop_program
done

echo "runs $runs"
echo "load $(speed_load | tr " " "/")"
echo "window_s $(speed_median "$speed_tmp/starts" 1)"
echo "window_slowest_s $(sort -g "$speed_tmp/starts" | tail -1)"
