#include "platform/full_path_library.h"

LibraryLoader loadLibraryEx = LoadLibraryExW;

HMODULE LoadLibraryByFullPath(const wchar_t* path) {
    HMODULE library = loadLibraryEx(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library || GetLastError() != ERROR_INVALID_PARAMETER) return library;
    return loadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
