# Sourced by every script that runs Wine: finds out which Wine this machine can
# run and sets the environment for it.
#   KELVOR_WINE_KIND=32  the 32-bit loader starts: the 32-bit product is run and
#                        tested (64-bit programs run too).
#   KELVOR_WINE_KIND=64  only 64-bit Wine starts (a kernel without 32-bit
#                        support), or KELVOR_FORCE_WINE64=1 asks for it: the
#                        64-bit build is run, with 64-bit Wine alone.
# KELVOR_WINE_KIND_WHY says why, in words. A kind already chosen is kept.
kelvor_wine_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${KELVOR_WINE_KIND:-}" ]; then
  if [ "${KELVOR_FORCE_WINE64:-}" = 1 ]; then
    KELVOR_WINE_KIND=64
    KELVOR_WINE_KIND_WHY="KELVOR_FORCE_WINE64=1 asks for the 64-bit way"
  elif [ ! -x /usr/lib/wine/wine64 ] && [ ! -x /usr/lib/wine/wine ]; then
    echo "wine-kind: no Wine is installed (/usr/lib/wine/wine64 is missing); run tools/setup-debian.sh" >&2
    return 1 2>/dev/null || exit 1
  elif /usr/lib/wine/wine --version >/dev/null 2>&1; then
    KELVOR_WINE_KIND=32
    KELVOR_WINE_KIND_WHY="this machine runs 32-bit programs"
  else
    KELVOR_WINE_KIND=64
    KELVOR_WINE_KIND_WHY="this machine runs no 32-bit programs (the 32-bit Wine loader does not start)"
  fi
  export KELVOR_WINE_KIND KELVOR_WINE_KIND_WHY
fi
if [ "$KELVOR_WINE_KIND" = 64 ]; then
  if ! /usr/lib/wine/wine64 --version >/dev/null 2>&1; then
    echo "wine-kind: 64-bit Wine (/usr/lib/wine/wine64) does not start either" >&2
    return 1 2>/dev/null || exit 1
  fi
  case ":$PATH:" in
    *":$kelvor_wine_tools/wine64:"*) ;;
    *) export PATH="$kelvor_wine_tools/wine64:$PATH" ;;
  esac
  export WINELOADER=/usr/lib/wine/wine64
  # The build and preset whose programs this Wine runs.
  KELVOR_WINDOWS_PRESET=windows64
else
  KELVOR_WINDOWS_PRESET=windows
fi
export KELVOR_WINDOWS_PRESET
