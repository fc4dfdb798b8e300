#!/usr/bin/env bash
# Builds installer.exe twice from clean clones of the current commit in two
# different folders and fails unless the two files are byte-identical: no
# time stamp and no build path may end up inside the program. Then the same
# for a signed build with a throwaway test key (its signing time is the
# commit's), whose signature must also verify. Both builds run on one day on
# one machine, so a date or time compiled in would come out the same in both:
# the compilers and the resource compiler's preprocessor refuse __DATE__,
# __TIME__ and __TIMESTAMP__ (-Werror=date-time) instead.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/kelvor-repro.XXXXXX)
trap 'rm -rf "$work"' EXIT
sides=(first second-with-a-longer-name)

# Quiet unless the build fails: then its last lines say why (a date compiled in, say).
build_installer() {
  if ! cmake --build "$work/$1/build" --target installer >"$work/$1.$2.log" 2>&1; then
    tail -n 30 "$work/$1.$2.log" >&2
    echo "the $2 build in $1 failed" >&2
    exit 1
  fi
}

"$repo/tools/make-test-signing-key.sh" "$work/key"
for side in "${sides[@]}"; do
  git clone -q --no-hardlinks "$repo" "$work/$side"
  cmake -S "$work/$side" -B "$work/$side/build" -G Ninja --toolchain "$work/$side/tools/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-Werror=date-time -DCMAKE_CXX_FLAGS=-Werror=date-time \
        -DCMAKE_RC_FLAGS=--preprocessor-arg=-Werror=date-time >/dev/null
  build_installer "$side" unsigned
  /usr/bin/python3 "$repo/tools/check_hardening.py" "$work/$side/build" | grep -v '^hardening: ok '
  cp "$work/$side/build/installer.exe" "$work/$side.unsigned.exe"
  cmake "$work/$side/build" -DKELVOR_SIGN_PKCS12="$work/key/signing.p12" \
        -DKELVOR_SIGN_PASSWORD_FILE="$work/key/password.txt" >/dev/null
  build_installer "$side" signed
  cp "$work/$side/build/installer.exe" "$work/$side.signed.exe"
done

for kind in unsigned signed; do
  a=$(sha256sum <"$work/${sides[0]}.$kind.exe")
  b=$(sha256sum <"$work/${sides[1]}.$kind.exe")
  if [ "$a" != "$b" ]; then
    echo "$kind installer.exe differs between two builds of one commit" >&2
    cmp -l "$work/${sides[0]}.$kind.exe" "$work/${sides[1]}.$kind.exe" | head -n 20 >&2
    exit 1
  fi
  echo "reproducible: $kind installer.exe ${a%% *}"
done
osslsigncode verify -CAfile "$work/key/ca.crt" -in "$work/${sides[0]}.signed.exe" >/dev/null
echo "signature verifies against the test authority"
