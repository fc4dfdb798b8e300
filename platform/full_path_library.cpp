#include "platform/full_path_library.h"

LibraryLoader loadLibraryEx = LoadLibraryExW;

HMODULE LoadLibraryByFullPath(const wchar_t* path, DWORD searchFlags) {
    HMODULE library = loadLibraryEx(path, nullptr, searchFlags);
    if (library || GetLastError() != ERROR_INVALID_PARAMETER) return library;
    return loadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
