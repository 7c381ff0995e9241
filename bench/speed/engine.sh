#!/usr/bin/env bash
# The engine's speed as a user meets it: a runtime estimate and a verification of an NC program, each a whole ncrun
# process, taken in turn with LinuxCNC's stand-alone interpreter "rs274 -g PROGRAM /dev/null" where it is installed
# (Debian package linuxcnc-uspace; optional: without it the comparison is left out). "record" is the verification
# with its moves recorded as the verification window records them (ncrun --record), which sends every segment of
# an arc through the pipeline. Prints one "name value" line a figure: medians of wall seconds, CPU seconds, and the
# medians of the paired ratios to rs274.
#
#   bench/speed/engine.sh [RUNS]      (11 by default; WKAV_BENCH_PROGRAM, WKAV_BUILD as in lib.sh)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
runs=${1:-11}
ncrun=$speed_build/tools/ncrun/ncrun
speed_need "$ncrun"
speed_scratch

for ((i = 0; i < runs; i++)); do
  speed_timed "$speed_tmp/estimate" "$ncrun" --estimate "$speed_program"
  speed_timed "$speed_tmp/verify" "$ncrun" --verify "$speed_program"
  speed_timed "$speed_tmp/record" "$ncrun" --verify --record "$speed_tmp/VERIFY.NCP" "$speed_program"
  if [ -n "$speed_rs274" ]; then speed_timed "$speed_tmp/rs274" "$speed_rs274" -g "$speed_program" /dev/null; fi
done

echo "runs $runs"
echo "load $(speed_load | tr " " "/")"
for mode in estimate verify record; do
  echo "${mode}_s $(speed_median "$speed_tmp/$mode" 1)"
  echo "${mode}_cpu_s $(speed_median "$speed_tmp/$mode" 2)"
  if [ -n "$speed_rs274" ]; then
    echo "${mode}_per_rs274 $(speed_ratio_median "$speed_tmp/$mode" "$speed_tmp/rs274")"
    # CPU seconds swing less with other users' load than wall seconds (a wait for a processor counts in the wall
    # time only); /usr/bin/time gives them to the hundredth.
    echo "${mode}_cpu_per_rs274 $(speed_ratio_median "$speed_tmp/$mode" "$speed_tmp/rs274" 2)"
  fi
done
if [ -n "$speed_rs274" ]; then
  echo "rs274_s $(speed_median "$speed_tmp/rs274" 1)"
  echo "rs274_cpu_s $(speed_median "$speed_tmp/rs274" 2)"
fi
