#!/usr/bin/env bash
# Prepares the Wine prefix the tests run in (never the user's own) and prints
# its path. Booted once and then reused; a lock keeps parallel tests from
# booting it twice.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tools/wine-kind.sh"
# 64-bit Wine alone boots a prefix of its own, with no 32-bit parts.
if [ "$KELVOR_WINE_KIND" = 64 ]; then
  prefix=${KELVOR_WINEPREFIX:-$repo/build/wine/prefix64}
else
  prefix=${KELVOR_WINEPREFIX:-$repo/build/wine/prefix}
fi
mkdir -p "$(dirname "$prefix")"

export WINEPREFIX=$prefix WINEDEBUG=-all
# KELVOR_WINEARCH=win32 with a KELVOR_WINEPREFIX of its own boots a 32-bit
# Windows; the default is the 64-bit one.
if [ -n "${KELVOR_WINEARCH:-}" ]; then
  export WINEARCH=$KELVOR_WINEARCH
fi
# No Mono or Gecko download offers (they cannot succeed here), no menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.kelvor-ready" ]; then
  rm -rf "$prefix"
  if ! boot_log=$(wineboot -i 2>&1) || [ ! -f "$prefix/system.reg" ]; then
    echo "wine-prefix: wineboot could not boot $prefix with $(command -v wine):" >&2
    printf '%s\n' "$boot_log" | tail -n 20 >&2
    exit 1
  fi
  # The Chinese skin fonts are not in Wine; draw them with WenQuanYi.
  regfile=$(mktemp --suffix=.reg)
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n"SimSun"="WenQuanYi Micro Hei"\r\n' >"$regfile"
  printf '"\xce\xa2\xc8\xed\xd1\xc5\xba\xda"="WenQuanYi Micro Hei"\r\n"\xcb\xce\xcc\xe5"="WenQuanYi Micro Hei"\r\n' >>"$regfile"
  LANG=zh_CN.UTF-8 wine regedit /S "$(winepath -w "$regfile")" >/dev/null 2>&1 || true
  rm -f "$regfile"
  # Windows 7 and later have the taskbar pin folder; a fresh prefix does not.
  appdata=$(find "$prefix/drive_c/users" -maxdepth 3 -type d -name Roaming -path '*AppData*' | grep -v Public | head -n 1)
  mkdir -p "$appdata/Microsoft/Internet Explorer/Quick Launch/User Pinned/TaskBar"
  wineserver -w
  touch "$prefix/.kelvor-ready"
fi
echo "$prefix"
