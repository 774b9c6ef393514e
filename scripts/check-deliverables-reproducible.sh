#!/usr/bin/env bash
# check-deliverables-reproducible.sh BUILD WORK
# Whether the shipped files build reproducibly: copies the working tree (the files git tracks
# or would track, with their changes) into WORK (made anew), builds the shipped files there
# once more in the deliverables-only configurations (VANU_DELIVERABLES_ONLY), later and in other
# folders, and compares them byte for byte with those that BUILD's configurations made:
#   BUILD/win32/bin    setup.exe, Vanu.dll and their .debug files
#   BUILD/win64/bin    Vanu.dll (the one the Wine tests load) and its .debug file
#   BUILD/native/java-contract   the Java contract's two jars
# scripts/test.sh runs it as one counted step; SOURCE_DATE_EPOCH, when set, holds for both.
# Prints one line per file; exit status 0 when every file is the same, 1 otherwise.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: check-deliverables-reproducible.sh BUILD WORK}
work=${2:?usage: check-deliverables-reproducible.sh BUILD WORK}
jobs=${JOBS:-2}

case $(realpath -m "$work") in
  / | "$root" | "$build") echo "refusing to make $work anew" >&2; exit 1 ;;
esac
rm -rf "$work"
mkdir -p "$work/source"
# The tree as the build sees it, without the build folders (git ignores them).
git -C "$root" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [[ -e $root/$file ]] && printf '%s\0' "$file"; done |
  tar -C "$root" --null -T - -cf - | tar -C "$work/source" -xf -

second=$work/second-build
build_configuration() {  # name: the release-<name> preset of the copied tree
  local name=$1
  if ! { (source "$work/source/scripts/configure.sh" &&
          configure "release-$name" "$second/$name" && JOBS=$jobs build "$second/$name"); } \
        >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log"
    echo "building $name in $second failed (log: $work/$name.log)"
    return 1
  fi
}
build_configuration win32
build_configuration win64
build_configuration java

version=$(sed -n 's/^VANU_MODULE_VERSION=//p' "$second/java/vanu_versions.txt")
differ=0
for pair in "win32/bin/setup.exe win32/bin/setup.exe" "win32/bin/Vanu.dll win32/bin/Vanu.dll" \
            "win32/bin/setup.exe.debug win32/bin/setup.exe.debug" \
            "win32/bin/Vanu.dll.debug win32/bin/Vanu.dll.debug" \
            "win64/bin/Vanu.dll win64/bin/Vanu.dll" "win64/bin/Vanu.dll.debug win64/bin/Vanu.dll.debug" \
            "native/java-contract/vanu-java-contract-$version.jar java/java-contract/vanu-java-contract-$version.jar" \
            "native/java-contract/vanu-java-contract-$version-sources.jar java/java-contract/vanu-java-contract-$version-sources.jar"; do
  read -r first again <<<"$pair"
  if [[ ! -f $build/$first ]]; then
    echo "$first: missing in $build"; differ=1
  elif cmp -s "$build/$first" "$second/$again"; then
    echo "$first: the same bytes ($(stat -c %s "$build/$first") bytes)"
  else
    echo "$first: DIFFERS from the second build ($(cmp -l "$build/$first" "$second/$again" 2>/dev/null | wc -l) bytes differ)"
    differ=1
  fi
done
exit $differ
