#!/usr/bin/env bash
# Solid verification of an NC program: its recorded moves cut into a 1024 x 1024-cell stock with a 0.25-inch flat
# and ball tool (solid_bench, headless), beside rs274 where it is installed, and the verification window's replay
# of the same recording at its fastest speed (verifywindow_bench, offscreen), beside the headless flat cut, and the
# processor time of the flat cut's reading thread (its serial path, little moved by a busy machine). The two
# benchmark processes run in turn; prints one "name value" line a figure (medians over the runs).
#
#   bench/speed/solid.sh [RUNS]      (3 by default; WKAV_BENCH_PROGRAM, WKAV_BUILD as in lib.sh)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
runs=${1:-3}
solid=$speed_build/bench/solid/solid_bench
window=$speed_build/bench/solid/verifywindow_bench
speed_need "$solid" "$window"
speed_scratch
export WKAV_BENCH_PROGRAM=$speed_program

for ((i = 0; i < runs; i++)); do
  "$solid" --benchmark_format=csv > "$speed_tmp/solid.csv" 2> /dev/null
  "$window" --benchmark_format=csv > "$speed_tmp/window.csv" 2> /dev/null
  flat=$(speed_csv "$speed_tmp/solid.csv" BM_SolidCutFlat cut_s)
  ball=$(speed_csv "$speed_tmp/solid.csv" BM_SolidCutBall cut_s)
  rs=$(speed_csv "$speed_tmp/solid.csv" BM_SolidCutFlat rs274_s)
  replay=$(speed_csv "$speed_tmp/window.csv" BM_WindowReplaySolid replay_s)
  reader=$(speed_csv "$speed_tmp/solid.csv" BM_SolidCutFlat reader_cpu_s)
  echo "$flat $ball ${rs:-0} $replay ${reader:-0}" >> "$speed_tmp/runs"
done
awk '{print $1, $2, ($3 > 0 ? $1 / $3 : 0), ($3 > 0 ? $2 / $3 : 0), $4, $4 / $1, $5}' "$speed_tmp/runs" > "$speed_tmp/figures"

echo "runs $runs"
echo "load $(speed_load | tr " " "/")"
echo "flat_s $(speed_median "$speed_tmp/figures" 1)"
echo "flat_reader_cpu_s $(speed_median "$speed_tmp/figures" 7)"
echo "ball_s $(speed_median "$speed_tmp/figures" 2)"
if [ -n "$speed_rs274" ]; then
  echo "flat_per_rs274 $(speed_median "$speed_tmp/figures" 3)"
  echo "ball_per_rs274 $(speed_median "$speed_tmp/figures" 4)"
fi
echo "replay_s $(speed_median "$speed_tmp/figures" 5)"
echo "replay_per_headless $(speed_median "$speed_tmp/figures" 6)"
