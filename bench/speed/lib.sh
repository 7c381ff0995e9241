# Helpers shared by the speed scripts (sourced, not run). Every figure is a median of runs taken in turn, so a
# change in the machine's load touches every side of a comparison alike.

speed_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
speed_build=$(realpath "${WKAV_BUILD:-$speed_root/build}")
speed_program=$(realpath "${WKAV_BENCH_PROGRAM:-$speed_root/bench/programs/big100k.ngc}")
# LinuxCNC's stand-alone interpreter (Debian package linuxcnc-uspace): the yardstick where it is installed.
speed_rs274=$(command -v rs274 || true)

speed_need() {  # executables the script cannot go without
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "$tool is missing: build it first (scripts/build.sh build)" >&2; exit 2; }
  done
}

speed_scratch() {  # a temporary folder removed when the script ends
  speed_tmp=$(mktemp -d)
  trap 'rm -rf "$speed_tmp"' EXIT
}

# One timed process: appends "wall cpu" (seconds) to the file named first; a failing process ends the script.
speed_timed() {
  local out=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  if ! /usr/bin/time -f "%U %S" -o "$speed_tmp/usage" "$@" > "$speed_tmp/output" 2>&1; then
    echo "failed: $*" >&2
    cat "$speed_tmp/output" >&2
    exit 1
  fi
  t1=$(date +%s.%N)
  echo "$t0 $t1 $(cat "$speed_tmp/usage")" | awk '{printf "%.4f %.4f\n", $2 - $1, $3 + $4}' >> "$out"
}

speed_median() {  # FILE COLUMN: the median of a column of numbers
  sort -g -k"$2","$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# FILE_A FILE_B [COLUMN]: the median of the pairwise ratios of a column (1 wall, 2 CPU; run i with run i).
speed_ratio_median() {
  local c=${3:-1}
  paste "$1" "$2" | awk -v c="$c" '{b = $(c + 2); if (b > 0) print $c / b}' > "$speed_tmp/ratios"
  speed_median "$speed_tmp/ratios" 1
}

# The machine's load while measuring, for the notes under a table.
speed_load() { cut -d' ' -f1-3 /proc/loadavg; }

# A column of the first row of Google Benchmark CSV output whose name matches: FILE REGEX COLUMN (a header name).
speed_csv() {
  awk -F, -v name="$2" -v col="$3" '
    !head && /^name,/ {for (i = 1; i <= NF; ++i) {gsub(/"/, "", $i); h[$i] = i}; head = 1; next}
    head && $1 ~ name {print $(h[col]); exit}' "$1"
}

# A virtual X server of our own for the scripts that start a control program: sets DISPLAY; ended with the script.
speed_xserver() {
  local n=${WKAV_DISPLAY_NUMBER:-90}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  speed_xpid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
  trap 'speed_stop_program; kill "$speed_xpid" 2> /dev/null; rm -rf "$speed_tmp"' EXIT
}

# Starts a control program in simulation with HOME in the scratch folder (its settings written by the program's
# own first start) and waits for its main window, or with "any" for any window of it: sets speed_pid and
# speed_window_s (seconds from the start to the window on screen). PROGRAM is the name of a program under
# build/apps. A program that shows nothing within 60 s ends the script.
speed_start_program() {
  local program=$1 wanted=${2:-main} t0 t1
  mkdir -p "$speed_tmp/home"
  mkdir -p -m 700 "$speed_tmp/runtime"  # its own single-instance lock: other users' programs are not in the way
  t0=$(date +%s.%N)
  HOME="$speed_tmp/home" XDG_RUNTIME_DIR="$speed_tmp/runtime" "$speed_build/apps/$program" -MT > "$speed_tmp/program.log" 2>&1 &
  speed_pid=$!
  until speed_window_shown "$wanted"; do
    kill -0 "$speed_pid" 2> /dev/null || { echo "$program ended before its window showed" >&2; cat "$speed_tmp/program.log" >&2; exit 1; }
    if awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN {exit !(b - a > 60)}'; then
      echo "$program showed no window within 60 s" >&2
      import -window root "$speed_tmp/stuck.png" 2> /dev/null && echo "its screen: kept as $speed_tmp/stuck.png" >&2
      exit 1
    fi
    sleep 0.005
  done
  t1=$(date +%s.%N)
  speed_window_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')
}

# Whether a window of the program is on screen; for "main", its main window: one at least 640 pixels wide (its
# splash screen and its boxes, which bear the same title, are smaller).
speed_window_shown() {
  local w least=0
  [ "$1" = main ] && least=640
  for w in $(xdotool search --onlyvisible --pid "$speed_pid" 2> /dev/null); do
    [ "$(xdotool getwindowgeometry --shell "$w" 2> /dev/null | awk -F= '$1 == "WIDTH" {print $2}')" -ge "$least" ] 2> /dev/null && return 0
  done
  return 1
}

speed_stop_program() {
  if [ -n "${speed_pid:-}" ]; then
    kill "$speed_pid" 2> /dev/null || true
    wait "$speed_pid" 2> /dev/null || true
    speed_pid=
  fi
}

# The program's first start in the scratch HOME, which writes the user's settings and stops at its notice (shown
# before the main window); the starts after it are the ones a user meets every day.
speed_first_start() {
  speed_start_program "$1" any
  sleep 2
  speed_stop_program
}

# The rig of the scripts that start a control program: the program built, a scratch HOME, a virtual X server.
speed_program_rig() {
  speed_need "$speed_build/apps/$1"
  speed_scratch
  speed_xserver
}
