#!/usr/bin/env bash
# sign-file.sh IN OUT [DESCRIPTION]
# Signs the PE file IN with an Authenticode signature (SHA-256, osslsigncode) and writes the
# signed file to OUT. scripts/release.sh signs the shipped files through it, and the signing
# tests (tests/signing/) sign through it too, so both take the same path.
#
# The certificate and its key are named by the environment:
#   VANU_SIGN_CERT and VANU_SIGN_KEY   PEM files: the certificate (with any intermediate
#                                      certificates after it) and its private key; or
#   VANU_SIGN_PKCS12                   a PKCS#12 file holding both
#   VANU_SIGN_PASSWORD_FILE            optional: a file whose first line is the password of the
#                                      key or of the PKCS#12 file (never given on a command line)
#   VANU_SIGN_TIMESTAMP_URL            optional: an RFC 3161 time-stamp server; the signature
#                                      is time-stamped only when this is set, and a server that
#                                      does not answer makes the signing fail
# DESCRIPTION is the program name the signature carries (what Windows shows when it asks
# whether to run the file); default: IN's file name.
#
# Exit status 0: OUT holds the signed file. Otherwise a message on standard error, a non-zero
# status, no OUT, and IN untouched. OUT must not be IN.
set -euo pipefail

die() { echo "sign-file: $*" >&2; exit 1; }

(($# == 2 || $# == 3)) || die "usage: sign-file.sh IN OUT [DESCRIPTION]"
in=$1
out=$2
description=${3:-$(basename "$in")}
[[ $(realpath -m "$in") != $(realpath -m "$out") ]] || die "OUT must not be IN"
# No output from an earlier run may pass for this run's.
rm -f "$out"
[[ -f $in ]] || die "no file $in"
command -v osslsigncode >/dev/null || die "osslsigncode is not installed (scripts/bootstrap.sh installs it)"

cert=${VANU_SIGN_CERT:-}
key=${VANU_SIGN_KEY:-}
pkcs12=${VANU_SIGN_PKCS12:-}
password_file=${VANU_SIGN_PASSWORD_FILE:-}
timestamp_url=${VANU_SIGN_TIMESTAMP_URL:-}

credentials=()
if [[ -n $pkcs12 ]]; then
  [[ -z $cert && -z $key ]] || die "give VANU_SIGN_PKCS12 or VANU_SIGN_CERT with VANU_SIGN_KEY, not both"
  [[ -r $pkcs12 ]] || die "VANU_SIGN_PKCS12: cannot read $pkcs12"
  credentials=(-pkcs12 "$pkcs12")
elif [[ -n $cert || -n $key ]]; then
  [[ -n $cert && -n $key ]] || die "VANU_SIGN_CERT and VANU_SIGN_KEY go together"
  [[ -r $cert ]] || die "VANU_SIGN_CERT: cannot read $cert"
  [[ -r $key ]] || die "VANU_SIGN_KEY: cannot read $key"
  credentials=(-certs "$cert" -key "$key")
else
  die "no certificate: set VANU_SIGN_CERT and VANU_SIGN_KEY, or VANU_SIGN_PKCS12"
fi
if [[ -n $password_file ]]; then
  [[ -r $password_file ]] || die "VANU_SIGN_PASSWORD_FILE: cannot read $password_file"
  credentials+=(-readpass "$password_file")
fi
timestamp=()
if [[ -n $timestamp_url ]]; then
  timestamp=(-ts "$timestamp_url")
fi

# Standard input is closed: a key that needs a password nobody gave fails instead of asking.
log=$(osslsigncode sign "${credentials[@]}" -h sha256 -n "$description" "${timestamp[@]}" \
        -in "$in" -out "$out" </dev/null 2>&1) || {
  rm -f "$out"
  printf '%s\n' "$log" >&2
  die "signing $in failed"
}
[[ -s $out ]] || die "osslsigncode reported success but wrote no $out"
