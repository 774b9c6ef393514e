#!/usr/bin/env bash
# fuzz-dispatch.sh [--win32] [--calls N] [--seed N | --time-seed] [dispatch_fuzz options...]
# A long run of the dispatch fuzzer by hand (tests/dispatch_fuzz/dispatch_fuzz_main.cpp says
# what it calls and checks): 1,000,000 calls unless --calls says otherwise, against the 64-bit
# Vanu.dll, or with --win32 against the shipped 32-bit one in the 32-bit pass. Builds what is
# missing. Every other option goes to the fuzzer as it is (--round R, --trace-from N,
# and --stop-after N, to replay and minimise a failing seed).
# Runs in a Wine prefix of its own (build/<config>/fuzz-prefix), so it may run beside the
# tests. Exit status: the fuzzer's (0 every check held).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/configure.sh"
build=${BUILD_DIR:-$root/build}
win32=0
calls_given=0
args=()
while (($#)); do
  case $1 in
    --win32) win32=1 ;;
    --calls) calls_given=1; args+=("$1") ;;
    *) args+=("$1") ;;
  esac
  shift
done
((calls_given)) || args+=(--calls 1000000)

bash "$root/scripts/bootstrap.sh" >/dev/null

mkdir -p "$build"
if ((win32)); then
  ensure_configured win32 "$build/win32"
  build "$build/win32" Vanu >/dev/null
  ensure_configured win32-tests "$build/win32-tests"
  # Vanu_shipped puts the shipped Vanu.dll beside the fuzzer.
  build "$build/win32-tests" dispatch_fuzz Vanu_shipped >/dev/null
  config=win32-tests
  loader=(--win32)
else
  ensure_configured win64 "$build/win64"
  build "$build/win64" dispatch_fuzz >/dev/null
  config=win64
  loader=()
fi

prefix=$build/$config/fuzz-prefix
status=0
"$root/scripts/wine-run.sh" "${loader[@]}" "$prefix" "$build/$config/bin/dispatch_fuzz.exe" \
  "${args[@]}" || status=$?
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
exit $status
