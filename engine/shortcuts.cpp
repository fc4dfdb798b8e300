#include "engine/shortcuts.h"

#include <windows.h>
#include <lm.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

std::wstring Wide(const char* narrow) {
    wchar_t wide[kPathSize];
    return NarrowToWide(narrow, wide, kPathSize) ? std::wstring(wide) : std::wstring();
}

std::wstring InstallFolder() { return Wide(installManifest.installDir); }
std::wstring ClientPath() { return InstallFolder() + L"\\kelvor.exe"; }
std::wstring ShortcutFileName() { return Wide(installManifest.shortcutName) + L".lnk"; }

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void RunShellVerb(const wchar_t* verb, const std::wstring& path) {
    ShellExecuteW(nullptr, verb, path.c_str(), nullptr, nullptr, SW_HIDE);  // the shell's affair; result ignored
}

}  // namespace

void CreateShellShortcut(const wchar_t* targetPath, const wchar_t* linkPath, const wchar_t* arguments) {
    std::wstring workingFolder = targetPath;
    const size_t slash = workingFolder.rfind(L'\\');
    if (slash != std::wstring::npos) workingFolder.resize(slash);

    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        link->SetPath(targetPath);
        link->SetArguments(arguments ? arguments : L"");
        link->SetWorkingDirectory(workingFolder.c_str());
        link->SetShowCmd(SW_SHOWNORMAL);
        file->Save(linkPath, TRUE);  // a missing folder makes this fail, silently
    }
    if (file) file->Release();
    if (link) link->Release();
    if (SUCCEEDED(com)) CoUninitialize();
}

int WindowsMajorVersion() {
    // Loaded at run time: only the system folder is searched by then.
    using GetInfoFn = NET_API_STATUS(WINAPI*)(LMSTR, DWORD, LPBYTE*);
    using FreeFn = NET_API_STATUS(WINAPI*)(LPVOID);
    HMODULE netapi = LoadLibraryW(L"netapi32.dll");
    if (!netapi) return 0;
    auto getInfo = reinterpret_cast<GetInfoFn>(reinterpret_cast<void*>(GetProcAddress(netapi, "NetWkstaGetInfo")));
    auto freeBuffer =
        reinterpret_cast<FreeFn>(reinterpret_cast<void*>(GetProcAddress(netapi, "NetApiBufferFree")));
    int major = 0;
    LPBYTE buffer = nullptr;
    if (getInfo && freeBuffer && getInfo(nullptr, 100, &buffer) == NERR_Success && buffer) {
        major = static_cast<int>(reinterpret_cast<WKSTA_INFO_100*>(buffer)->wki100_ver_major);
        freeBuffer(buffer);
    }
    return major;
}

void CreateStartMenuGroup() {
    const std::wstring programs = GetSpecialFolderPath(CSIDL_COMMON_PROGRAMS);
    if (programs.empty()) return;
    const std::wstring groupName = Wide(installManifest.productName);
    const std::wstring group = programs + L"\\" + groupName;
    CreateDirectoryW(group.c_str(), nullptr);  // an existing group is fine
    const std::wstring folder = InstallFolder();
    CreateShellShortcut(ClientPath().c_str(), (group + L"\\" + ShortcutFileName()).c_str(), L"-e=4");
    CreateShellShortcut((folder + L"\\UninstallLsp.exe").c_str(), (group + L"\\" + kRepairShortcutFile).c_str(), nullptr);
    CreateShellShortcut((folder + L"\\" + Wide(installManifest.uninstallProgram)).c_str(),
                        (group + L"\\" + UninstallShortcutFile(groupName)).c_str(), nullptr);
}

void CreateDesktopIcons() {
    const std::wstring client = ClientPath();
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring quickLaunch = GetSpecialFolderPath(CSIDL_APPDATA);
    if (!quickLaunch.empty()) {
        const std::wstring quickLink = quickLaunch + L"\\" + ShortcutFileName();
        const std::wstring pinnedLink = PinnedShortcutPath(quickLaunch, ShortcutFileName());
        if (FileExists(quickLink)) {
            // Left by an earlier installation: unpinned before it is replaced.
            RunShellVerb(L"taskbarunpin", quickLink);
            DeleteFileW(quickLink.c_str());
            if (FileExists(pinnedLink)) {
                RunShellVerb(L"taskbarunpin", pinnedLink);
                DeleteFileW(pinnedLink.c_str());
            }
        }
        CreateShellShortcut(client.c_str(), quickLink.c_str(), L"-e=5");
        if (WindowsMajorVersion() < 10) RunShellVerb(L"taskbarpin", quickLink);
        DeleteFileW(pinnedLink.c_str());  // the shell's copy from the pin, replaced by ours
        CreateShellShortcut(client.c_str(), pinnedLink.c_str(), L"-e=5");
    }
    if (SUCCEEDED(com)) CoUninitialize();

    com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring desktop = GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
    if (!desktop.empty()) {
        const std::wstring desktopLink = desktop + L"\\" + ShortcutFileName();
        DeleteFileW(desktopLink.c_str());
        CreateShellShortcut(client.c_str(), desktopLink.c_str(), L"-e=1");
    }
    if (SUCCEEDED(com)) CoUninitialize();
}
