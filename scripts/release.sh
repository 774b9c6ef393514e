#!/usr/bin/env bash
# release.sh [--skip-tests] [--allow-dirty] [--build-dir DIR] [--dist DIR]
# release.sh --check-reproducible [--build-dir DIR]
#
# Makes a release of the commit that is checked out: builds the shipped files in fresh
# deliverables-only configurations (VANU_DELIVERABLES_ONLY) of a build folder of its own,
# runs the test command scripts/test.sh first (unless --skip-tests, which it says loudly),
# and lays out DIST (default: dist/ at the repository's root, made anew):
#   win32/setup.exe, win32/Vanu.dll     the i686 deliverables
#   win64/Vanu.dll                      Vanu.dll for 64-bit Java runtimes
#   debug/win32/*.debug, debug/win64/*.debug
#                                       their debug information (.gnu_debuglink names it)
#   java/vanu-java-contract-<version>.jar and -sources.jar
#                                       the Java contract (java/contract/)
#   SHA256SUMS.unsigned                 sums of every file above as built, before signing
#   SHA256SUMS                          sums of every file above as shipped (signed, when signed)
#   README.txt                          versions, commit, toolchain, what each file is for and
#                                       how to check the sums and the signatures
# With a certificate (scripts/sign-file.sh: VANU_SIGN_CERT and VANU_SIGN_KEY, or
# VANU_SIGN_PKCS12; VANU_SIGN_PASSWORD_FILE, VANU_SIGN_TIMESTAMP_URL) the three Windows files
# are signed; without one they ship unsigned, which it says loudly.
#
# Every build of the same commit with the same toolchain (scripts/release-toolchain.txt) gives
# the same SHA256SUMS.unsigned: the build writes the commit's time (SOURCE_DATE_EPOCH, given
# to the configure steps only) where tools would write the current one, and no folder name
# into the files.
# --check-reproducible proves it for the checked-out commit: it clones that commit twice into
# two folders of different names and depths under DIR (default build/reproducible-release),
# makes a release in each (--skip-tests), one after the other, with different time zones,
# locales and umasks, and compares their SHA256SUMS.unsigned. It fails on any difference and
# names the files that differ.
#
# Exit status 0 only when everything asked for succeeded (and, with --check-reproducible, the
# two releases are the same).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/configure.sh"
jobs=${JOBS:-2}
skip_tests=0
allow_dirty=0
check_reproducible=0
build_dir=""
dist=""

usage() { sed -n '2,3p' "${BASH_SOURCE[0]}" | sed 's/^# //' >&2; exit 2; }
die() { echo "release: $*" >&2; exit 1; }
step() { echo; echo "== $* ($(date +%H:%M:%S))"; }
banner() {  # loud lines for what a reader must not miss
  echo
  echo "************************************************************************"
  printf '*** %s\n' "$@"
  echo "************************************************************************"
}

while (($#)); do
  case $1 in
    --skip-tests) skip_tests=1 ;;
    --allow-dirty) allow_dirty=1 ;;
    --check-reproducible) check_reproducible=1 ;;
    --build-dir) build_dir=$(realpath -m "${2:?--build-dir needs a folder}"); shift ;;
    --dist) dist=$(realpath -m "${2:?--dist needs a folder}"); shift ;;
    *) usage ;;
  esac
  shift
done

# A folder this script may empty: absent, empty, or one it made itself (it holds the marker).
claim_folder() {  # folder marker
  local folder=$1 marker=$2
  case $(realpath -m "$folder") in
    / | "$root" | "$HOME") die "refusing to use $folder as a folder to make anew" ;;
  esac
  if [[ -d $folder && -n $(ls -A "$folder") && ! -e $folder/$marker ]]; then
    die "$folder is not empty and was not made by release.sh: give another folder or empty it"
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  touch "$folder/$marker"
}

commit=$(git -C "$root" rev-parse HEAD)
dirty=""
if [[ -n $(git -C "$root" status --porcelain --untracked-files=normal) ]]; then
  dirty="+dirty"
fi

# ---------------------------------------------------------------------------------------------
if ((check_reproducible)); then
  work=${build_dir:-$root/build/reproducible-release}
  claim_folder "$work" .vanu-reproducible-check
  [[ -z $dirty ]] || banner "the working tree has changes that are not committed:" \
    "the check builds commit $commit as committed, without them"
  # Different names and depths, so that a folder name written into a file shows.
  first=$work/first/src
  second=$work/second-with-a-longer-name/nested/src
  started=$(date +%s)
  run_release() {  # clone-folder time-zone locale umask
    local src=$1
    git clone --quiet --no-hardlinks "$root" "$src"
    git -C "$src" checkout --quiet --detach "$commit"
    local begin
    begin=$(date +%s)
    # Signing settings stay out: the check compares the unsigned files.
    (cd "$src" && umask "$4" &&
       env -u VANU_SIGN_CERT -u VANU_SIGN_KEY -u VANU_SIGN_PKCS12 -u VANU_SIGN_PASSWORD_FILE \
           -u VANU_SIGN_TIMESTAMP_URL -u SOURCE_DATE_EPOCH TZ="$2" LC_ALL="$3" \
           bash scripts/release.sh --skip-tests --build-dir "$src/build/release" \
             --dist "$src/dist") >"$src.log" 2>&1 ||
      { tail -n 40 "$src.log"; die "the release in $src failed (log: $src.log)"; }
    echo "release in $src: $(( $(date +%s) - begin )) s (log: $src.log)"
  }
  step "first release, commit $commit"
  run_release "$first" UTC C.UTF-8 022
  step "second release, another folder, time zone, locale and umask"
  run_release "$second" Pacific/Chatham "$(locale -a | grep -m1 -ix 'ja_JP.utf8' || echo C.UTF-8)" 077
  step "comparison of the unsigned files"
  cat "$first/dist/SHA256SUMS.unsigned"
  elapsed=$(( $(date +%s) - started ))
  if cmp -s "$first/dist/SHA256SUMS.unsigned" "$second/dist/SHA256SUMS.unsigned"; then
    echo "reproducible: both releases of $commit have the same $(grep -c . "$first/dist/SHA256SUMS.unsigned") files, byte for byte ($elapsed s in all)"
    exit 0
  fi
  diff "$first/dist/SHA256SUMS.unsigned" "$second/dist/SHA256SUMS.unsigned" || true
  while read -r _ file; do
    if ! cmp -s "$first/dist/$file" "$second/dist/$file"; then
      echo "$file: $(cmp -l "$first/dist/$file" "$second/dist/$file" 2>/dev/null | wc -l) bytes differ"
    fi
  done <"$first/dist/SHA256SUMS.unsigned"
  die "NOT reproducible: the two releases of $commit differ (both kept under $work)"
fi

# ---------------------------------------------------------------------------------------------
build=${build_dir:-$root/build/release}
dist=${dist:-$root/dist}
if [[ -n $dirty ]]; then
  ((allow_dirty)) || die "the working tree has changes that are not committed: commit them (or, for a trial, --allow-dirty)"
  banner "the working tree has changes that are not committed:" \
    "these files are NOT the commit $commit and are labelled $commit$dirty"
fi

# The commit's time (or SOURCE_DATE_EPOCH's, when set) stands wherever the tools would write
# the time of the build. It is given to the configure steps only: the build system carries it
# to every tool that writes a time (cmake/VanuReproducible.cmake), and the builds run without
# it, so that a tool the build system does not cover shows up as a difference.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct HEAD)}
[[ $epoch =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH='$epoch' is not a number of seconds"
unset SOURCE_DATE_EPOCH
commit_date=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)

step "toolchain (scripts/release-toolchain.txt)"
toolchain=""
toolchain_differs=()
while read -r package expected _; do
  [[ -z $package || $package == \#* ]] && continue
  installed=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo "not installed")
  line=$(printf '%-28s %s' "$package" "$installed")
  if [[ $installed != "$expected" ]]; then
    line+="   (the list names $expected)"
    toolchain_differs+=("$package")
  fi
  toolchain+="$line"$'\n'
done <"$root/scripts/release-toolchain.txt"
printf '%s' "$toolchain"
if ((${#toolchain_differs[@]})); then
  banner "the toolchain differs from scripts/release-toolchain.txt: ${toolchain_differs[*]}" \
    "these files may differ from those of a release made with the listed versions"
fi

claim_folder "$build" .vanu-release-build

tests_note="scripts/test.sh passed"
if ((skip_tests)); then
  tests_note="the tests were SKIPPED (release.sh --skip-tests)"
  banner "TESTS SKIPPED (--skip-tests): these files have not been tested"
else
  step "tests: scripts/test.sh in $build/test"
  SOURCE_DATE_EPOCH=$epoch BUILD_DIR=$build/test JOBS=$jobs bash "$root/scripts/test.sh" ||
    die "scripts/test.sh failed: no release"
fi

# Builds one deliverables-only configuration (a release-<name> preset) into build/<name>; its
# output goes to build/<name>.log.
build_configuration() {  # name
  local name=$1
  step "build $name"
  if ! { SOURCE_DATE_EPOCH=$epoch configure "release-$name" "$build/$name" &&
         JOBS=$jobs build "$build/$name"; } >"$build/$name.log" 2>&1; then
    tail -n 40 "$build/$name.log"
    die "building $name failed (log: $build/$name.log)"
  fi
  echo "built (log: $build/$name.log)"
}
build_configuration win32
build_configuration win64
build_configuration java

# The version numbers, as the build defined them (cmake/VanuVersions.cmake).
while IFS='=' read -r name value; do
  case $name in
    VANU_SETUP_VERSION) setup_version=$value ;;
    VANU_MODULE_VERSION) module_version=$value ;;
    VANU_TYPELIB_VERSION) typelib_version=$value ;;
  esac
done <"$build/win32/vanu_versions.txt"

# What ships, as "built-file dist-path" pairs.
shipped=(
  "$build/win32/bin/setup.exe win32/setup.exe"
  "$build/win32/bin/Vanu.dll win32/Vanu.dll"
  "$build/win64/bin/Vanu.dll win64/Vanu.dll"
  "$build/win32/bin/setup.exe.debug debug/win32/setup.exe.debug"
  "$build/win32/bin/Vanu.dll.debug debug/win32/Vanu.dll.debug"
  "$build/win64/bin/Vanu.dll.debug debug/win64/Vanu.dll.debug"
  "$build/java/java-contract/vanu-java-contract-$module_version.jar java/vanu-java-contract-$module_version.jar"
  "$build/java/java-contract/vanu-java-contract-$module_version-sources.jar java/vanu-java-contract-$module_version-sources.jar"
)

if ((!skip_tests)); then
  step "the files built for shipping are the tested ones"
  for pair in "$build/test/win32/bin/setup.exe win32/bin/setup.exe" \
              "$build/test/win32/bin/Vanu.dll win32/bin/Vanu.dll" \
              "$build/test/win64/bin/Vanu.dll win64/bin/Vanu.dll"; do
    read -r tested built <<<"$pair"
    cmp -s "$tested" "$build/$built" ||
      die "$build/$built differs from the tested $tested"
    echo "$built: the same bytes as $tested"
  done
fi

step "sizes"
check_size() {  # file limit-in-KiB
  local size
  size=$(stat -c %s "$1")
  printf '%-40s %8d bytes (%d KiB), at most %d KiB\n' "${1#"$build"/}" "$size" $((size / 1024)) "$2"
  ((size <= $2 * 1024)) || die "${1#"$build"/} is over its size target"
}
check_size "$build/win32/bin/setup.exe" 200
check_size "$build/win32/bin/Vanu.dll" 450

step "dist: $dist"
claim_folder "$dist" SHA256SUMS.unsigned
for pair in "${shipped[@]}"; do
  read -r from to <<<"$pair"
  mkdir -p "$(dirname "$dist/$to")"
  install -m 0644 "$from" "$dist/$to"
done
shipped_paths() { for pair in "${shipped[@]}"; do echo "${pair#* }"; done | LC_ALL=C sort; }
# Sums of the files as built, before any signature: what every build of this commit gives.
(cd "$dist" && shipped_paths | xargs sha256sum) >"$dist/SHA256SUMS.unsigned"

signing="unsigned"
if [[ -n ${VANU_SIGN_CERT:-}${VANU_SIGN_KEY:-}${VANU_SIGN_PKCS12:-} ]]; then
  step "signing (scripts/sign-file.sh)"
  for file in win32/setup.exe win32/Vanu.dll win64/Vanu.dll; do
    case $file in
      */setup.exe) description="Vanu Duvude Setup" ;;
      *) description="VaNu Module" ;;
    esac
    bash "$root/scripts/sign-file.sh" "$dist/$file" "$build/signed.tmp" "$description" ||
      die "signing $file failed"
    # Removing the signature must give back the file the unsigned sums name.
    rm -f "$build/unsigned.tmp"
    osslsigncode remove-signature -in "$build/signed.tmp" -out "$build/unsigned.tmp" >/dev/null ||
      die "osslsigncode cannot remove the signature of the signed $file"
    cmp -s "$build/unsigned.tmp" "$dist/$file" ||
      die "the signed $file without its signature is not the unsigned file"
    install -m 0644 "$build/signed.tmp" "$dist/$file"
    rm -f "$build/signed.tmp" "$build/unsigned.tmp"
    echo "$file: signed"
  done
  signing="signed with Authenticode (SHA-256)"
  if [[ -n ${VANU_SIGN_TIMESTAMP_URL:-} ]]; then
    signing+=", time-stamped by $VANU_SIGN_TIMESTAMP_URL"
  else
    signing+=", without a time stamp (no VANU_SIGN_TIMESTAMP_URL)"
  fi
else
  banner "UNSIGNED: no certificate given (VANU_SIGN_CERT and VANU_SIGN_KEY, or VANU_SIGN_PKCS12)" \
    "setup.exe and both Vanu.dll in $dist carry no signature"
fi
(cd "$dist" && shipped_paths | xargs sha256sum) >"$dist/SHA256SUMS"

cat >"$dist/README.txt" <<EOF
Vanu installation medium files
==============================

Commit            $commit$dirty ($commit_date; the files carry this time)
setup.exe         version $setup_version
Vanu.dll          version $module_version, type library version $typelib_version
Java contract     version $module_version
Signatures        $signing
Tests             $tests_note

What each file is for
---------------------
win32/setup.exe       the launcher a user starts from the installation medium (32-bit)
win32/Vanu.dll        the automation server for the suite's 32-bit Java runtime
win64/Vanu.dll        the same automation server for 64-bit Java runtimes
debug/win32/*.debug   debug information of the two 32-bit files; each file names its own
debug/win64/*.debug   (.gnu_debuglink, with a CRC), so a debugger finds it beside the file;
                      its source and build folders read /vanu/source and /vanu/build
java/vanu-java-contract-$module_version.jar          the interfaces the suite's Java
                      application implements (vuradizode, vanuoffice), compiled for Java 17
java/vanu-java-contract-$module_version-sources.jar  their sources

Checking the files
------------------
SHA256SUMS holds the sums of the files as they are here, SHA256SUMS.unsigned those of the
files as built, before any signature. In this folder:

  sha256sum -c SHA256SUMS

Signatures (Authenticode, on the three Windows files), with osslsigncode and the certificate
of the signer's certificate authority:

  osslsigncode verify -CAfile CA.pem -in win32/setup.exe

A signed file without its signature is the unsigned file, byte for byte, so the unsigned sums
hold for it too:

  osslsigncode remove-signature -in win32/setup.exe -out setup-unsigned.exe
  sha256sum setup-unsigned.exe      # the line of win32/setup.exe in SHA256SUMS.unsigned

Rebuilding
----------
Every build of this commit with the toolchain below, in any folder and at any time, gives
the files of SHA256SUMS.unsigned, byte for byte (scripts/release.sh --check-reproducible
builds the commit twice and compares):

$toolchain
EOF

step "release of $commit$dirty in $dist"
cat "$dist/SHA256SUMS"
((skip_tests)) && banner "TESTS SKIPPED (--skip-tests): these files have not been tested"
[[ $signing == unsigned ]] && banner "UNSIGNED: the Windows files in $dist carry no signature"
echo "release: done"
