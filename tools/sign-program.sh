#!/usr/bin/env bash
# Signs a Windows program in place with an Authenticode signature (SHA-256):
# the build's step for a release. The password is read from its file by
# osslsigncode itself, so it is never on a command line or in a log.
#   tools/sign-program.sh PROGRAM PKCS12 PASSWORD_FILE UNIX_TIME DESCRIPTION URL [TIMESTAMP_URL]
# A fixed signing time makes two signatures of one file with one key the same
# bytes. Without a timestamp server the signature carries no timestamp.
set -euo pipefail
program=$1 pkcs12=$2 password_file=$3 time=$4 description=$5 url=$6 timestamp_url=${7:-}
timestamp=()
if [ -n "$timestamp_url" ]; then timestamp=(-ts "$timestamp_url"); fi
signed=$program.signed
rm -f "$signed"
if ! osslsigncode sign -pkcs12 "$pkcs12" -readpass "$password_file" -h sha256 -n "$description" -i "$url" \
     -time "$time" "${timestamp[@]}" -in "$program" -out "$signed" >"$signed.log" 2>&1; then
  cat "$signed.log" >&2
  rm -f "$signed" "$signed.log"
  echo "sign-program: could not sign $program" >&2
  exit 1
fi
rm -f "$signed.log"
mv -f "$signed" "$program"
