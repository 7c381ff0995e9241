#!/usr/bin/env bash
# Runs every speed measurement in turn and draws the table of docs/speed.md (Markdown) on standard
# output: each figure beside its goal, and under the table the machine's load and whether rs274 was there.
#
#   bench/speed/table.sh      (WKAV_BENCH_PROGRAM, WKAV_BUILD as in lib.sh; each script can be run alone too)
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
speed_scratch

for script in engine solid cell startup idle; do
  echo "measuring: $script" >&2
  if ! "$here/$script.sh" > "$speed_tmp/$script" 2> "$speed_tmp/$script.err"; then
    echo "$script.sh failed:" >&2
    cat "$speed_tmp/$script.err" >&2
  fi
done
figure() { awk -v k="$2" '$1 == k {print $2}' "$speed_tmp/$1"; }

# row WHAT FIGURE GOAL_TEXT LIMIT: a figure missing (its yardstick absent) reads "not measured".
row() {
  local what=$1 value=$2 goal=$3 limit=$4
  if [ -z "$value" ]; then
    echo "| $what | not measured | $goal | |"
  else
    awk -v w="$what" -v v="$value" -v g="$goal" -v l="$limit" \
      'BEGIN {printf "| %s | %.3g | %s | %s |\n", w, v, g, (l == "" ? "" : v <= l ? "met" : "not met")}'
  fi
}

echo "| Measurement | Today | Goal | |"
echo "|---|---|---|---|"
row "Estimate of big100k, x rs274's time" "$(figure engine estimate_per_rs274)" "at most 0.5" 0.5
row "Verification of big100k, x rs274's time" "$(figure engine verify_per_rs274)" "at most 0.5" 0.5
row "Estimate of big100k, CPU time x rs274's" "$(figure engine estimate_cpu_per_rs274)" "" ""
row "Verification of big100k, CPU time x rs274's" "$(figure engine verify_cpu_per_rs274)" "" ""
row "Verification of big100k recorded as the window records it, x rs274's time" "$(figure engine record_per_rs274)" "" ""
row "Estimate of big100k, seconds" "$(figure engine estimate_s)" "" ""
row "Verification of big100k, seconds" "$(figure engine verify_s)" "" ""
row "Rs274 on big100k, seconds (engine runs)" "$(figure engine rs274_s)" "" ""
row "Solid verification of big100k, flat tool, seconds" "$(figure solid flat_s)" "" ""
row "Solid verification, flat tool, x rs274's time" "$(figure solid flat_per_rs274)" "at most 1" 1
row "Solid verification, ball tool, x rs274's time" "$(figure solid ball_per_rs274)" "at most 1.5" 1.5
row "Verification window's replay, x the headless cut" "$(figure solid replay_per_headless)" "at most 1.2" 1.2
row "Cell frame at 1024 x 768 (llvmpipe), ms" "$(figure cell frame_ms)" "at most 10" 10
row "Robot cell frame at 1024 x 768 (llvmpipe), ms" "$(figure cell robot_frame_ms)" "" ""
row "Cutting CNCSETPOS with recolouring, ms" "$(figure cell cncsetpos_ms)" "at most 2" 2
row "Start-up to the main window (3D window opening), s" "$(figure startup window_s)" "at most 0.5" 0.5
row "Idle with the 3D window open, % of one core" "$(figure idle idle_cpu_percent)" "under 2" 1.999
echo
echo "Medians of runs taken in turn; load average while measuring: $(figure engine load | tr -d '\n') (engine), \
$(figure solid load) (solid), $(figure cell load) (cell) on $(nproc) cores. \
$(if [ -n "$speed_rs274" ]; then echo "Yardstick: rs274 -g of linuxcnc-uspace $(dpkg-query -W -f "\${Version}" linuxcnc-uspace 2> /dev/null)."; \
else echo "rs274 is not installed (Debian package linuxcnc-uspace): the comparisons with it are not measured."; fi)"
