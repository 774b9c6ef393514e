# Sourced by the scripts: configures and builds the configurations of CMakePresets.json, the one
# place where their compilers, toolchains and options are written.
#
#   configure PRESET FOLDER [CMAKE_ARGS...]   configures PRESET in FOLDER (configure log in
#                                             FOLDER.configure.log, shown when it fails)
#   ensure_configured PRESET FOLDER           the same, unless FOLDER is configured already
#   build FOLDER [TARGETS...]                 builds FOLDER (all targets when none is named)
#   cache_value FOLDER NAME                   a configured folder's cache value
# The configurations of one build folder find each other as siblings (cmake/VanuBuildFolders.cmake),
# so FOLDER is <build folder>/<its usual name>. JOBS sets the parallelism (default 2).

configure() {  # preset folder cmake-args...
  local preset=$1 folder=$2
  shift 2
  local source
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  mkdir -p "$(dirname "$folder")"
  if ! cmake --preset "$preset" -S "$source" -B "$folder" "$@" >"$folder.configure.log" 2>&1; then
    cat "$folder.configure.log" >&2
    return 1
  fi
}

# Configures PRESET in FOLDER unless FOLDER is configured already.
ensure_configured() {  # preset folder
  [[ -f $2/build.ninja ]] || configure "$1" "$2"
}

build() {  # folder targets...
  local folder=$1
  shift
  local targets=()
  (($# > 0)) && targets=(--target "$@")
  cmake --build "$folder" -j "${JOBS:-2}" "${targets[@]}"
}

cache_value() {  # folder name
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
