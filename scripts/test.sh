#!/usr/bin/env bash
# The one command that sets up a fresh Debian machine and runs every test:
# installs the toolchain (scripts/bootstrap.sh), configures and builds the configurations,
# checks that the shipped files build reproducibly (scripts/check-deliverables-reproducible.sh),
# runs the native and the Wine tests (the 64-bit pass, and where the machine runs 32-bit code
# the 32-bit pass against the shipped files) and the bounded fuzz runs, and ends with one
# line "N passed, M failed". Exit status 0 only when nothing failed.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/configure.sh"
build=${BUILD_DIR:-$root/build}
fuzz_seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-2}
passed=0
failed=0
i686_pass_note=""

finish() {
  # The wineserver of each prefix the tests used (the shared ones and those of their own).
  local prefix
  for prefix in "$build"/win64/*/ "$build"/win32-tests/*/; do
    [[ -x /usr/lib/wine/wineserver && -f $prefix/system.reg ]] &&
      WINEPREFIX=${prefix%/} /usr/lib/wine/wineserver -k >/dev/null 2>&1
  done
  echo
  [[ -n $i686_pass_note ]] && echo "$i686_pass_note"
  echo "$passed passed, $failed failed"
  ((failed == 0 && passed > 0))
  exit $?
}

step() { echo; echo "== $* ($(date +%H:%M:%S))"; }

step "bootstrap"
if ! bash "$root/scripts/bootstrap.sh"; then failed=$((failed + 1)); finish; fi

# A configuration of CMakePresets.json in build/<its name>; the configurations find each
# other there as siblings.
configure_and_build() {  # preset
  step "build $1"
  configure "$1" "$build/$1" && build "$build/$1"
}

mkdir -p "$build"
configure_and_build win32 || { failed=$((failed + 1)); finish; }
# The bridge tests of the 64-bit configuration run the server and the Java classes of the
# native one, which is built before any test runs.
configure_and_build win64 || { failed=$((failed + 1)); finish; }
configure_and_build native || { failed=$((failed + 1)); finish; }
configure_and_build fuzz || { failed=$((failed + 1)); finish; }

# The 32-bit pass: the i686 test programs, run in a 32-bit prefix against the shipped
# setup.exe and Vanu.dll of build/win32/bin. They are built on every machine (so the code stays
# free of 64-bit assumptions) and run where the machine runs 32-bit code, which is asked of a
# small 32-bit program (Wine's own 32-bit loader), not guessed from the kernel.
i686_pass=""
if configure_and_build win32-tests; then
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    i686_pass=win32-tests
  else
    i686_pass_note="32-bit pass: built, not run: this machine cannot execute 32-bit x86 code (Wine's 32-bit loader does not start); it counts neither as passed nor as failed"
  fi
else
  failed=$((failed + 1))
fi

# The shipped files build reproducibly: built once more, later, from a copy of the tree in
# other folders, they are the same bytes as those just built (one counted step).
step "reproducible deliverables"
if bash "$root/scripts/check-deliverables-reproducible.sh" "$build" "$build/reproducible-deliverables"; then
  passed=$((passed + 1))
else
  echo "reproducible deliverables: FAILED"
  failed=$((failed + 1))
fi

# Adds one configuration's ctest results, read from its JUnit report, to the totals.
tally() {  # name
  local counts
  if ! counts=$(python3 "$root/scripts/junit_totals.py" "$build/$1.junit.xml"); then
    echo "ctest ($1) left no readable report"; failed=$((failed + 1)); return
  fi
  read -r run bad <<<"$counts"
  if ((run == 0)); then
    echo "ctest ($1) ran no test"; failed=$((failed + 1)); return
  fi
  passed=$((passed + run - bad))
  failed=$((failed + bad))
}

step "tests native"
bash "$root/scripts/ctest-pass.sh" "$build" "$jobs" native
cat "$build/native.ctest.log"
tally native
# The Wine passes run at the same time: each has prefixes (and so kernel objects and
# wineservers) of its own. One display serves both: Wine's desktop process stays bound to the
# display that its first windowed program had. Their outputs follow one after the other.
step "tests win64${i686_pass:+ and $i686_pass}, at the same time"
# Windowed test programs of the two passes take turns on the display (see wine-run.sh).
export VANU_DISPLAY_LOCK=$build/display.lock
xvfb-run -a -s "-screen 0 1024x768x24" bash "$root/scripts/ctest-pass.sh" "$build" "$jobs" win64 \
  $i686_pass
for pass in win64 $i686_pass; do
  step "tests $pass"
  cat "$build/$pass.ctest.log"
  tally "$pass"
done

step "fuzz (${fuzz_seconds} s each)"
# Seeds: tests/fuzz/corpus/<name>/, except for the registration-script parser, which starts
# from the library's 25 registration scripts.
seeds_of() {
  case $1 in
    registry_script_fuzzer) echo "$root/automation/module/registry_scripts" ;;
    *) echo "$root/tests/fuzz/corpus/${1%_fuzzer}" ;;
  esac
}
for fuzzer in completion_message_fuzzer section_lookup_fuzzer version_parser_fuzzer \
              registry_script_fuzzer; do
  corpus="$build/fuzz/corpus/${fuzzer%_fuzzer}"
  mkdir -p "$corpus"
  cp -n "$(seeds_of "$fuzzer")/"* "$corpus/" 2>/dev/null
  if (cd "$build/fuzz" && "./bin/$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
        "$corpus" >"$build/fuzz/$fuzzer.log" 2>&1); then
    echo "$fuzzer: no crash ($(grep -c . "$build/fuzz/$fuzzer.log") log lines)"
    passed=$((passed + 1))
  else
    tail -n 40 "$build/fuzz/$fuzzer.log"
    echo "$fuzzer: FAILED"
    failed=$((failed + 1))
  fi
done

finish
