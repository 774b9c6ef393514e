#!/usr/bin/env bash
# check_macro.sh EXPECTED STATUS -- COMMAND [ARGS...]
# Runs COMMAND (the stand-in application running one macro) and checks what it did: its exit
# status must be STATUS, and its standard output, line by line, must be the file EXPECTED
# (carriage returns ignored). When STATUS is not 0, standard error must hold the line
# EXPECTED.err gives as an extended regular expression. Prints what differs and fails.
set -uo pipefail
if (($# < 4)) || [[ $3 != -- ]]; then
  echo "usage: check_macro.sh EXPECTED STATUS -- COMMAND [ARGS...]" >&2
  exit 2
fi
expected=$1 status=$2
shift 3
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
"$@" >"$work/out" 2>"$work/err"
actual=$?
tr -d '\r' <"$work/out" >"$work/out.lf"
ok=1
if ((actual != status)); then
  echo "exit status $actual, expected $status"
  ok=0
fi
if ! diff -u "$expected" "$work/out.lf"; then
  echo "standard output differs from $expected (- expected, + actual)"
  ok=0
fi
if ((status != 0)) && ! grep -Eq -f "$expected.err" "$work/err"; then
  echo "standard error holds no line like $(cat "$expected.err")"
  ok=0
fi
if ((ok == 0)); then
  echo "--- standard error:"
  cat "$work/err"
  exit 1
fi
