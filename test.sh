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
# ctest rewrites its list of failed tests only when some failed: an old one must not name tests of an earlier run.
rm -f Testing/Temporary/LastTestsFailed.log
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
if [ "$status" -ne 0 ]; then
  # The failures again at the very end, where a reader of a long log looks first: each failed test's name and the
  # lines of its failed checks (or, where it has none, the last lines it printed).
  echo "== what the failed tests reported"
  # ctest writes each test's entry whole once it ends, also under -j: "i/n Test: name", its command, "Output:" and a
  # rule, the output up to "<end of output>", then "Test Failed." or, for a test judged by a regular expression (the
  # tests on an X server of their own), "Test Fail Reason:" with the reason on the next line, and last the line
  # '"name" end time: ...'. A test that could not start is logged as passed with no output: the list of failed tests
  # (LastTestsFailed.log, "index:name") decides which entries to print.
  failed_list=Testing/Temporary/LastTestsFailed.log
  [ -f "$failed_list" ] || failed_list=/dev/null
  awk '
    FILENAME == ARGV[1] { sub(/^[0-9]+:/, ""); listed[$0] = 1; next }
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
                               n = 0; failures = ""; after = 0; output = 0; failed = 0; reason = ""; wantReason = 0; next }
    /^Output:$/ { output = 1; rule = 1; next }
    output && rule { rule = 0; if ($0 ~ /^-+$/) next }
    /^<end of output>$/ { output = 0; next }
    output && /: Failure$/ { after = 12 }
    output && after > 0 { failures = failures $0 "\n"; after--; if ($0 ~ /^\[  FAILED  \] /) after = 0 }
    output { last[n++ % 15] = $0; next }
    wantReason { reason = $0; wantReason = 0 }
    /^Test Fail Reason:$/ { failed = 1; wantReason = 1 }
    /^Test Failed\.$/ { failed = 1 }
    /^"[^"]*" end time: / && (failed || name in listed) {
      if (printed++) print ""
      print "-- " name (reason != "" ? ": " reason : "")
      if (failures != "") printf "%s", failures
      else if (n == 0) print "(no output: the test did not start, or printed nothing)"
      else for (i = (n > 15 ? n - 15 : 0); i < n; i++) print last[i % 15]
    }' "$failed_list" Testing/Temporary/LastTest.log | head -n 200 || true
  exit "$status"
fi
