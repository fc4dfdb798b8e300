#include "wizard/free_space.h"

#include <windows.h>

#include "wizard/welcome_rules.h"

float GetFreeSpaceMB(const wchar_t* path) {
    // Only a drive is asked about: two units that happen to name a folder of
    // the current directory ("ke" of "kelvor") must not count.
    if (!path[0] || path[1] != L':') return 0.0f;
    const wchar_t drive[3] = {path[0], path[1], L'\0'};
    ULARGE_INTEGER totalFree = {};
    if (!GetDiskFreeSpaceExW(drive, nullptr, nullptr, &totalFree)) return 0.0f;
    return FreeBytesToMB(totalFree.HighPart, totalFree.LowPart);
}
