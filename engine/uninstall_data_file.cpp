#include "engine/uninstall_data_file.h"

#include <windows.h>

#include <string>

#include "engine/install_log.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

constexpr DWORD kSettleBeforeLogCloseMs = 200;

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The log of this install, truncated once and written line by line.
class FreshInstallLog {
public:
    FreshInstallLog()
        : file(CreateFileW(InstallLogPath(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~FreshInstallLog() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    FreshInstallLog(const FreshInstallLog&) = delete;
    FreshInstallLog& operator=(const FreshInstallLog&) = delete;

    void Line(const std::string& text) {
        if (file == INVALID_HANDLE_VALUE) return;  // a log that cannot be opened loses its lines
        const std::string line = text + "\r\n";
        DWORD written = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

private:
    HANDLE file;
};

std::u16string ToUtf16(const std::string& narrow, int maxUnits) {
    std::wstring wide(static_cast<size_t>(maxUnits) + 1, L'\0');
    NarrowToWide(narrow.c_str(), &wide[0], maxUnits + 1);
    wide.resize(wcslen(wide.c_str()));
    return std::u16string(wide.begin(), wide.end());
}

}  // namespace

void WriteUninstallData(const wchar_t* nativeFolder) {
    FreshInstallLog log;
    const std::wstring path = std::wstring(nativeFolder) + L"\\uninstall.dat";
    if (FileExists(path)) {
        log.Line("path file exit");
        DeleteFileW(path.c_str());
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    log.Line(WideToNarrowLossy(path.c_str()));
    if (file == INVALID_HANDLE_VALUE) {
        log.Line("open failed");
        log.Line("error code   " + std::to_string(error));
        return;
    }
    log.Line("create file succeed");
    const std::string data = BuildUninstallData(installManifest);
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);  // failure shows as a short file
    CloseHandle(file);
    Sleep(kSettleBeforeLogCloseMs);
}

std::wstring SelectUninstallDataFile(const std::wstring& folder) {
    for (const wchar_t* name : {L"\\unins000.dat", L"\\uninstall.dat"}) {
        if (FileExists(folder + name)) return folder + name;
    }
    return std::wstring();
}

bool ReadPreviousInstallNames(const std::wstring& folder, PreviousInstallNames& names) {
    const std::wstring path = SelectUninstallDataFile(folder);
    if (path.empty()) return false;
    std::string head(kIdentificationFieldSize + kNameFieldSize, '\0');
    DWORD read = 0;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, &head[0], static_cast<DWORD>(head.size()), &read, nullptr);
        CloseHandle(file);
    }
    head.resize(read);
    const UninstallDataHead fields = ParseUninstallDataHead(head);
    names.identification = ToUtf16(fields.identification, 128);
    names.name = ToUtf16(fields.name, 256);
    return true;
}
