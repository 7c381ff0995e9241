#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/build"
# Drawing tests need a display: they run under a virtual X server, which must not reset between two of them (a
# program connecting while it resets is refused).
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
if [ "$status" -ne 0 ]; then
  # The failures again at the very end, where a reader of a long log looks first: each failed test's name and the
  # lines of its failed checks (or, where it has none, the last lines it printed).
  echo "== what the failed tests reported"
  awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; n = 0; failures = ""; after = 0; next }
    /: Failure$/ { after = 12 }
    /^<end of output>$/ { after = 0 }
    after > 0 { failures = failures $0 "\n"; after--; }
    { last[n++ % 15] = $0 }
    /^Test Failed/ {
      print name
      if (failures != "") printf "%s", failures
      else for (i = (n > 15 ? n - 15 : 0); i < n; i++) print last[i % 15]
    }' Testing/Temporary/LastTest.log | head -n 200
  exit "$status"
fi
