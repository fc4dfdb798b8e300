#!/usr/bin/env bash
# Makes a throwaway certificate authority and a code-signing certificate
# issued by it, for tests of signed builds. Never for a release.
#   tools/make-test-signing-key.sh DIR
# Writes DIR/ca.crt (to verify against), DIR/signing.p12 and DIR/password.txt.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
openssl rand -hex 16 >password.txt
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 -subj "/CN=kelvor test authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signing.key -out signing.csr -subj "/CN=kelvor test signer" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signing.ext
openssl x509 -req -in signing.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 -extfile signing.ext \
    -out signing.crt 2>/dev/null
openssl pkcs12 -export -inkey signing.key -in signing.crt -certfile ca.crt -out signing.p12 \
    -passout file:password.txt
rm -f ca.key ca.srl signing.csr signing.ext signing.key signing.crt
