#!/usr/bin/env bash
# The engine's speed as a user meets it: a runtime estimate and a verification of one NC program by the whole
# ncrun process, against the same runs of the engine inside one process (run_bench with WKAV_BENCH_PROGRAM),
# CPU time against wall time, and, where LinuxCNC's stand-alone interpreter rs274 is installed (Debian package
# linuxcnc-uspace, an optional yardstick only), against "rs274 -g PROGRAM /dev/null". The processes run in turn
# (estimate, verify, rs274, estimate, ...) so that a change in the machine's load hits all alike; the figures are
# medians.
#
#   bench/whole_process.sh PROGRAM [RUNS] [BUILD_DIR]        (RUNS 9, BUILD_DIR build by default)
set -euo pipefail

if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PROGRAM.ngc [RUNS] [BUILD_DIR]" >&2
  exit 2
fi
program=$(realpath "$1")
runs=${2:-9}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${3:-$root/build}")
ncrun=$build/tools/ncrun/ncrun
run_bench=$build/bench/run/run_bench
for tool in "$ncrun" "$run_bench"; do
  [ -x "$tool" ] || { echo "$tool is missing: build with benchmarks on (-DWKAV_BENCH=ON)" >&2; exit 2; }
done
rs274=$(command -v rs274 || true)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One timed process: appends "wall cpu" (seconds) to the file; a failing process ends the benchmark.
timed() {
  local out=$1; shift
  local t0 t1 usage
  t0=$(date +%s.%N)
  if ! /usr/bin/time -f "%U %S" -o "$scratch/usage" "$@" > "$scratch/output" 2>&1; then
    echo "failed: $*" >&2
    cat "$scratch/output" >&2
    exit 1
  fi
  t1=$(date +%s.%N)
  usage=$(cat "$scratch/usage")
  echo "$t0 $t1 $usage" | awk '{printf "%.4f %.4f\n", $2 - $1, $3 + $4}' >> "$out"
}

median() {  # column of a file
  sort -g -k"$2","$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

for ((i = 0; i < runs; i++)); do
  timed "$scratch/estimate" "$ncrun" --estimate "$program"
  timed "$scratch/verify" "$ncrun" --verify "$program"
  if [ -n "$rs274" ]; then timed "$scratch/rs274" "$rs274" -g "$program" /dev/null; fi
done

# The engine in one process: the same runs with the machine set up once.
WKAV_BENCH_PROGRAM=$program "$run_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2> /dev/null > "$scratch/engine.csv"
engine() {  # median real time of a benchmark, in seconds
  awk -F, -v name="\"$1/real_time_median\"" '$1 == name {printf "%.4f\n", $3 / 1000}' "$scratch/engine.csv"
}

lines=$(wc -l < "$program")
echo "program: $(basename "$program"), $lines lines; medians of $runs runs"
for mode in estimate verify; do
  wall=$(median "$scratch/$mode" 1)
  cpu=$(median "$scratch/$mode" 2)
  bench=$([ "$mode" = estimate ] && engine BM_RuntimeEstimate || engine BM_Verification)
  awk -v m="$mode" -v w="$wall" -v c="$cpu" -v e="$bench" 'BEGIN {
    printf "%-8s ncrun %.3f s wall, %.3f s CPU (CPU/wall %.2f); engine in one process %.3f s; ncrun/engine %.2f\n",
           m, w, c, c / w, e, w / e }'
done
if [ -n "$rs274" ]; then
  r=$(median "$scratch/rs274" 1)
  e=$(median "$scratch/estimate" 1)
  v=$(median "$scratch/verify" 1)
  awk -v r="$r" -v e="$e" -v v="$v" 'BEGIN {
    printf "rs274 -g %.3f s wall; ncrun estimate/rs274 %.2f, verify/rs274 %.2f\n", r, e / r, v / r }'
else
  echo "rs274 is not installed: no comparison with it (Debian package linuxcnc-uspace)"
fi
