#!/usr/bin/env bash
# ctest-pass.sh BUILD JOBS-PER-PASS PASS...   (used by scripts/test.sh)
# Runs the ctest cases of each configuration BUILD/PASS, all passes at the same time, each
# with its console output in BUILD/PASS.ctest.log and its results in BUILD/PASS.junit.xml.
# Returns once every pass has ended; the results are read from the reports, not from here.
set -uo pipefail
build=$1 jobs=$2
shift 2
for pass in "$@"; do
  # A test that times out runs once more: under load Wine has been seen, rarely, to hang in a
  # program's exit after its test had passed. A test that hangs twice fails.
  ctest --test-dir "$build/$pass" --output-on-failure -j "$jobs" --timeout 300 \
    --repeat after-timeout:2 --output-junit "$build/$pass.junit.xml" \
    >"$build/$pass.ctest.log" 2>&1 &
done
wait
