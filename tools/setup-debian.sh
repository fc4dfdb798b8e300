#!/usr/bin/env bash
# Installs what building and testing the installer needs on a Debian machine,
# and nothing that is already there. Needs root (apt-get).
set -euo pipefail

packages=(
  cmake ninja-build
  g++-mingw-w64-i686-posix mingw-w64-i686-dev g++-mingw-w64-x86-64-posix
  libz-mingw-w64-dev
  wine wine32:i386 wine64
  xvfb xdotool x11-utils imagemagick fonts-wqy-microhei
  python3 python3-pytest python3-pil
  locales e2fsprogs
  clang libclang-rt-14-dev
  lld lld-16 llvm
  osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    # Where the kernel runs no 32-bit programs, the i386 packages' own install
    # steps can fail; 64-bit Wine alone is all such a machine can use.
    echo "setup: the install failed; once more without the 32-bit Wine (wine32:i386)" >&2
    dpkg --configure -a || true
    rest=()
    for p in "${missing[@]}"; do [ "$p" = wine32:i386 ] || rest+=("$p"); done
    apt-get install -y -qq --no-install-recommends "${rest[@]}" >/dev/null
  fi
fi

# Wine reads the code page from the glibc locale; without zh_CN it silently uses 1252.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 || true
fi
