#!/usr/bin/env bash
# An idle control program: started in simulation under a virtual X server with its 3D window open, left alone,
# and its CPU time (all threads) read over a span of idle time. Prints the share of one core it used, in percent.
#
#   bench/speed/idle.sh [PROGRAM] [SECONDS]      (zormill and 10 by default; WKAV_BUILD as in lib.sh)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=${1:-zormill}
span=${2:-10}
speed_program_rig "$program"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$speed_pid/stat"; }

speed_first_start "$program"
speed_start_program "$program"
sleep 3  # the start's own work done
before=$(cpu_ticks)
sleep "$span"
after=$(cpu_ticks)
[ -z "${WKAV_IDLE_SHOT:-}" ] || import -window root "$WKAV_IDLE_SHOT"
speed_stop_program

echo "load $(speed_load | tr " " "/")"
echo "idle_cpu_percent $(awk -v a="$before" -v b="$after" -v t="$(getconf CLK_TCK)" -v s="$span" \
  'BEGIN {printf "%.2f", (b - a) / t / s * 100}')"
