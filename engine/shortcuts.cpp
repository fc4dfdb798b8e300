#include "engine/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "engine/shortcut_places.h"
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

// A shell link object for the shortcut; its working folder is the target's
// folder. Null when the shell has none to give.
IShellLinkW* NewShellLink(const wchar_t* targetPath, const wchar_t* arguments) {
    std::wstring workingFolder = targetPath;
    const size_t slash = workingFolder.rfind(L'\\');
    if (slash != std::wstring::npos) workingFolder.resize(slash);
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return nullptr;
    }
    link->SetPath(targetPath);
    link->SetArguments(arguments ? arguments : L"");
    link->SetWorkingDirectory(workingFolder.c_str());
    link->SetShowCmd(SW_SHOWNORMAL);
    return link;
}

}  // namespace

ShellLinkReady::ShellLinkReady() : com(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)), link(nullptr) {
    IShellLinkW* made = nullptr;
    if (SUCCEEDED(com) && SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                     reinterpret_cast<void**>(&made)))) {
        link = made;
    }
}

ShellLinkReady::~ShellLinkReady() {
    if (link) static_cast<IShellLinkW*>(link)->Release();
    if (SUCCEEDED(com)) CoUninitialize();
}

void CreateShellShortcut(const wchar_t* targetPath, const wchar_t* linkPath, const wchar_t* arguments) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = NewShellLink(targetPath, arguments);
    IPersistFile* file = nullptr;
    if (link && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        file->Save(linkPath, TRUE);  // a missing folder makes this fail, silently
    }
    if (file) file->Release();
    if (link) link->Release();
    if (SUCCEEDED(com)) CoUninitialize();
}

void CreateShortcutIn(const HeldFolder& folder, const wchar_t* name, const wchar_t* targetPath,
                      const wchar_t* arguments) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = NewShellLink(targetPath, arguments);
    IPersistStream* persist = nullptr;
    IStream* stream = nullptr;
    if (link && SUCCEEDED(link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        HGLOBAL memory = nullptr;
        STATSTG stat = {};
        if (SUCCEEDED(persist->Save(stream, TRUE)) && SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
            SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
            const void* bytes = GlobalLock(memory);
            // The shortcut file is the link's saved form, put in place relative to the held folder.
            if (bytes) folder.ReplaceFile(name, bytes, static_cast<DWORD>(stat.cbSize.QuadPart));
            GlobalUnlock(memory);
        }
    }
    if (stream) stream->Release();
    if (persist) persist->Release();
    if (link) link->Release();
    if (SUCCEEDED(com)) CoUninitialize();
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

void CreateDesktopIcons(const TaskbarPinCalls& pins) {
    const std::wstring client = ClientPath();
    const std::wstring name = ShortcutFileName();
    // Windows 10 and later have no pin verbs: there the taskbar's folder is not
    // even held, so nothing below is unpinned, pinned or written into it.
    const bool pinning = HasTaskbarPinVerbs(pins.windowsVersion());
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    UserShortcutFolders places;
    HoldUserShortcutFolders(places, pinning);
    if (places.HasQuickLaunch()) {
        const HeldFolder& quick = *places.quickLaunch.folder;
        const std::wstring quickLink = places.quickLaunchPath + L"\\" + name;
        if (quick.Look(name.c_str()) == EntryKind::File) {
            // Left by an earlier installation: unpinned before it is replaced.
            if (pinning) RunTaskbarPinVerb(pins, L"taskbarunpin", quickLink);
            quick.Delete(name.c_str());
            if (places.HasTaskbar() && places.taskbar.folder->Look(name.c_str()) == EntryKind::File) {
                RunTaskbarPinVerb(pins, L"taskbarunpin", PinnedShortcutPath(places.quickLaunchPath, name));
                places.taskbar.folder->Delete(name.c_str());
            }
        }
        CreateShortcutIn(quick, name.c_str(), client.c_str(), L"-e=5");
        if (pinning) {
            RunTaskbarPinVerb(pins, L"taskbarpin", quickLink);
            // Looked for once the pin has run: on Windows 7 the shell makes the
            // taskbar's folder during the first pin of the user.
            HoldTaskbarFolder(places);
        }
        if (places.HasTaskbar()) {
            // The shell's copy from the pin, replaced by ours.
            CreateShortcutIn(*places.taskbar.folder, name.c_str(), client.c_str(), L"-e=5");
        }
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
