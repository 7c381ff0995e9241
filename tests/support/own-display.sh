#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, for a test whose keyboard and windows no other test may take:
#
#   own-display.sh [--wm] 1280x1024x24 program [arguments...]
#
# The server takes the first free display number itself (-displayfd), so tests and other people's test runs that
# start servers at the same time never pick the same number; it does not reset when its last client leaves
# (-noreset), so a program starting just then finds it. With --wm a window manager (openbox) runs on it first, so
# that windows get frames and title bars and are placed, activated and stacked as on a desktop; its process id is in
# WKAV_WINDOW_MANAGER_PID, for a test that holds it still as a busy machine would. The command's exit status is the
# script's.
set -u
wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi
size=$1; shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/own-display-XXXXXX")
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$dir/number" 2>"$dir/server.log" &
server=$!
manager=""
stop() {
  # Let go first: a test may have left it held.
  [ -n "$manager" ] && kill -CONT "$manager" 2>/dev/null && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"
}
trap 'stop; exit 143' TERM INT HUP
number=""
read -r -t 60 number < "$dir/number"
if [ -z "$number" ]; then echo "own-display: the X server did not start" >&2; cat "$dir/server.log" >&2; stop; exit 1; fi
if [ "$wm" = 1 ]; then
  # openbox's own default settings, with a home of its own so that no user's settings or session come in.
  mkdir -p "$dir/home"
  HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" DISPLAY=":$number" \
    openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$dir/wm.log" 2>&1 &
  manager=$!
  # The manager is ready once it has named itself on the root window.
  for _ in $(seq 1 100); do
    DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  if ! DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "own-display: the window manager did not start" >&2; cat "$dir/wm.log" >&2; stop; exit 1
  fi
  export WKAV_WINDOW_MANAGER_PID=$manager
fi
DISPLAY=":$number" "$@"
status=$?
stop
exit $status
