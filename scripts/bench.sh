#!/usr/bin/env bash
# bench.sh [PAIRS]
# The benchmarks, each a median of ratios measured alternately in one run. Not a test: nothing
# is asserted.
#   The launcher: the 64-bit setup.exe on a medium without records against a driver that makes
#   the same process starts (PAIRS pairs, default 15).
#   Vanu.dll: member calls against the same host and JNI calls made directly, late-bound calls
#   against ITypeInfo::Invoke, and the cost of one result object (31 pairs).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/configure.sh"
build=${BUILD_DIR:-$root/build}
pairs=${1:-15}

bash "$root/scripts/bootstrap.sh" >/dev/null
ensure_configured win64 "$build/win64"
build "$build/win64" launcher_bench vanu_bench >/dev/null

# A prefix of its own: the runs share no named objects and no server with the Wine tests.
# setup.exe loads the window system for its cursor, so it gets a display.
prefix=$build/win64/bench-prefix
status=0
VANU_WINDOWED=1 "$root/scripts/wine-run.sh" "$prefix" "$build/win64/bin/launcher_bench.exe" "$pairs" || status=$?
echo
"$root/scripts/wine-run.sh" "$prefix" "$build/win64/bin/vanu_bench.exe" 31 || status=$?
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
exit $status
