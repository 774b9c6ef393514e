#!/usr/bin/env bash
# run-macro.sh [--model-before] MACRO.vbs|MACRO.js
# Runs one macro of one's own the way the suite's Java application runs it: the stand-in
# application (stand_in/) with Vanu.dll registered by Wine's regsvr32 in a prefix of its own
# (build/win64/macro-user-prefix) and a JNI bridge server with the Java model. Prints what the
# macro echoes and the model's state afterwards (with --model-before, also before).
# Builds what is missing first (the 64-bit and native configurations). Needs scripts/bootstrap.sh
# to have run (scripts/test.sh or scripts/demo.sh do).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/configure.sh"
build=${BUILD_DIR:-$root/build}
options=()
[[ ${1:-} == --model-before ]] && { options+=(--model-before); shift; }
macro=${1:?usage: run-macro.sh [--model-before] MACRO.vbs|MACRO.js}
[[ -r $macro ]] || { echo "run-macro: cannot read $macro" >&2; exit 2; }
macro=$(cd "$(dirname "$macro")" && pwd)/$(basename "$macro")

build_config() {  # name targets...
  local name=$1; shift
  ensure_configured "$name" "$build/$name" || exit 1
  build "$build/$name" "$@" >"$build/$name.build.log" 2>&1 ||
    { tail -n 30 "$build/$name.build.log"; exit 1; }
}
mkdir -p "$build"
build_config native vanu_jni_bridge_server vanu_java_classes
build_config win64 Vanu suite_app_stand_in

winpath() { echo "Z:${1//\//\\}"; }
prefix=$build/win64/macro-user-prefix
java_home=$(cache_value "$build/native" VANU_JAVA_HOME)
classes="$build/native/java/classes/contract:$build/native/java/classes/model"
"$root/scripts/wine-run.sh" "$prefix" regsvr32 /s "$(winpath "$build/win64/bin/Vanu.dll")"
status=0
"$root/scripts/bridge-run.sh" "$build/native/bin/vanu_jni_bridge_server" "$java_home" "$classes" \
  "$build/win64/macro-user-runs" -- "$root/scripts/wine-run.sh" "$prefix" \
  "$build/win64/bin/suite_app_stand_in.exe" "${options[@]}" "$(winpath "$macro")" || status=$?
"$root/scripts/wine-run.sh" "$prefix" regsvr32 /u /s "$(winpath "$build/win64/bin/Vanu.dll")" || true
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
exit $status
