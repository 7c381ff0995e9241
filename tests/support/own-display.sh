#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, for a test whose keyboard and windows no other test may take:
#
#   own-display.sh 1280x1024x24 program [arguments...]
#
# The server takes the first free display number itself (-displayfd), so tests and other people's test runs that
# start servers at the same time never pick the same number; it does not reset when its last client leaves
# (-noreset), so a program starting just then finds it. The command's exit status is the script's.
set -u
size=$1; shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/own-display-XXXXXX")
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$dir/number" 2>"$dir/server.log" &
server=$!
stop() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"; }
trap 'stop; exit 143' TERM INT HUP
number=""
read -r -t 60 number < "$dir/number"
if [ -z "$number" ]; then echo "own-display: the X server did not start" >&2; cat "$dir/server.log" >&2; stop; exit 1; fi
DISPLAY=":$number" "$@"
status=$?
stop
exit $status
