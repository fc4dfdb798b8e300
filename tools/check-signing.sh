#!/usr/bin/env bash
# A signed build with a throwaway test authority, and the tests of its
# signature (tests/e2e/test_signature.py): both programs verify, a changed
# byte fails, and the signed installer installs under Wine. The build is of
# the kind this machine's Wine runs (tools/wine-kind.sh).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
source tools/wine-kind.sh

if [ "$KELVOR_WINE_KIND" = 64 ]; then toolchain=tools/mingw-x86_64.cmake; else toolchain=tools/mingw-i686.cmake; fi
build=$repo/build/signed-$KELVOR_WINDOWS_PRESET
key=$build/test-key
rm -rf "$key"
tools/make-test-signing-key.sh "$key"
echo "Signing: a $KELVOR_WINDOWS_PRESET build signed with a throwaway test key in $build"
cmake -S . -B "$build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DKELVOR_SIGN_PKCS12="$key/signing.p12" -DKELVOR_SIGN_PASSWORD_FILE="$key/password.txt" >/dev/null
cmake --build "$build" --target installer probe
/usr/bin/python3 tools/check_hardening.py "$build"
KELVOR_BUILD_DIR=$build KELVOR_SOURCE_DIR=$repo KELVOR_SIGNING_AUTHORITY=$key/ca.crt \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e/test_signature.py
