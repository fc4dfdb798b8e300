// A DLL planted beside installer.exe under the name of a system DLL. If it is
// ever loaded it leaves a marker file "<its file name>.loaded" in the folder
// named by KELVOR_PLANTED_MARKERS, which is what the tests look for.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"KELVOR_PLANTED_MARKERS", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 40) return TRUE;
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(instance, module, MAX_PATH);
    const wchar_t* name = module;
    for (const wchar_t* p = module; *p; ++p) {
        if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    wchar_t marker[2 * MAX_PATH];
    lstrcpyW(marker, folder);
    lstrcatW(marker, L"\\");
    lstrcatW(marker, name);
    lstrcatW(marker, L".loaded");
    HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}
