#!/usr/bin/env bash
# bridge-run.sh SERVER JAVA_HOME CLASS_PATH RUN_DIR -- COMMAND [ARGS...]
# Runs COMMAND (usually scripts/wine-run.sh PREFIX PROGRAM ...) with a JNI bridge server of its
# own: starts SERVER (bridge/native/) with the JDK at JAVA_HOME and CLASS_PATH, waits for the
# port file it writes (mode 0600, in a new folder of RUN_DIR that only this user can enter),
# runs COMMAND with the port in VANU_JNI_BRIDGE_PORT and the token that invites the server's
# clients in VANU_JNI_BRIDGE_TOKEN, then stops the server by its process id (a Linux program
# started from inside Wine could not be waited for). The token is never printed.
#
# The run fails when COMMAND fails, when the server does not start or does not end in order,
# or when the server's log (its own lines and the JVM's standard output, where -Xcheck:jni
# reports) holds a line with "warning" or "FATAL ERROR". With VANU_BRIDGE_EXPECT_WARNINGS=1
# the run must instead hold at least one such line (tests that make a slip on purpose).
# The log is printed when the run fails. Every wait is bounded.
set -uo pipefail

if (($# < 6)) || [[ $5 != -- ]]; then
  echo "usage: bridge-run.sh SERVER JAVA_HOME CLASS_PATH RUN_DIR -- COMMAND [ARGS...]" >&2
  exit 2
fi
server=$1 java_home=$2 class_path=$3 run_root=$4
shift 5

# Listing a GoogleTest program's cases (ctest does it before the first run) needs no JVM; so a
# missing JVM makes every case fail instead of leaving them unlisted.
for argument in "$@"; do
  [[ $argument == --gtest_list_tests ]] && exec "$@"
done

if [[ ! -x $server ]]; then
  echo "bridge-run: no bridge server at $server (build the native configuration)" >&2
  exit 96
fi
mkdir -p "$run_root"
run_dir=$(mktemp -d "$run_root/run.XXXXXX") || exit 95
port_file=$run_dir/port
log=$run_dir/server.log
server_pid=

stop_server() {  # ends the server this script started, by its process id
  [[ -n $server_pid ]] || return 0
  kill -TERM "$server_pid" 2>/dev/null
  local waited=0
  while kill -0 "$server_pid" 2>/dev/null && ((waited < 150)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$server_pid" 2>/dev/null; then
    echo "bridge-run: the server did not end; killing it" >&2
    kill -KILL "$server_pid" 2>/dev/null
  fi
  wait "$server_pid"
  server_status=$?
  server_pid=
}
trap 'stop_server; rm -rf "$run_dir"' EXIT
trap 'exit 130' INT TERM

# Bounded by itself too: it ends when its last client has gone, when none comes, or at the
# latest after --max-seconds, should this script be killed before it can stop it.
"$server" --java-home "$java_home" --class-path "$class_path" --port-file "$port_file" \
  --first-client-seconds 300 --linger-seconds 5 --max-seconds 900 --idle-seconds 600 \
  2>"$log" &
server_pid=$!

# The server publishes the file whole ("<port> <token>"), so it is complete once it is there.
waited=0
until [[ -e $port_file ]]; do
  if ! kill -0 "$server_pid" 2>/dev/null || ((waited >= 600)); then
    echo "bridge-run: the bridge server did not report its port; its log:" >&2
    cat "$log" >&2
    exit 94
  fi
  sleep 0.1
  waited=$((waited + 1))
done

port= token=
read -r port token <"$port_file"
if [[ ! $port =~ ^[0-9]{1,5}$ || ! $token =~ ^[0-9a-f]{32}$ ]]; then
  echo "bridge-run: the bridge server's port file is not \"<port> <token>\"; its log:" >&2
  cat "$log" >&2
  exit 94
fi
VANU_JNI_BRIDGE_PORT=$port VANU_JNI_BRIDGE_TOKEN=$token "$@"
status=$?

server_status=0
stop_server
failed=0
((status == 0)) || failed=1
if ((server_status != 0)); then
  echo "bridge-run: the bridge server ended with status $server_status" >&2
  failed=1
fi
warnings=$(grep -aiE 'warning|FATAL ERROR' "$log")
if [[ ${VANU_BRIDGE_EXPECT_WARNINGS:-0} == 1 ]]; then
  if [[ -z $warnings ]]; then
    echo "bridge-run: the run was to make the JVM warn, and it did not" >&2
    failed=1
  fi
elif [[ -n $warnings ]]; then
  echo "bridge-run: the JVM or the bridge warned:" >&2
  echo "$warnings" >&2
  failed=1
fi
if ((failed)); then
  echo "bridge-run: the bridge server's log:" >&2
  cat "$log" >&2
  ((status != 0)) && exit "$status"
  exit 1
fi
exit 0
