#include "uninstaller/uninstall_data_reader.h"

#include <windows.h>

#include "engine/uninstall_data.h"
#include "platform/code_page.h"
#include "uninstaller/uninstall_rules.h"

namespace {

// The layout's largest file is a few records; anything bigger is not ours.
constexpr DWORD kLargestDataFile = 64 * 1024;

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size <= kLargestDataFile;
    if (ok) {
        bytes.assign(size, '\0');
        DWORD read = 0;
        ok = ReadFile(file, &bytes[0], size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return ok;
}

bool ToWide(const std::string& narrow, std::wstring& wide) {
    wchar_t buffer[kPathSize];
    if (!NarrowToWide(narrow.c_str(), buffer, kPathSize)) return false;
    wide = buffer;
    return true;
}

bool IsPlain(const std::wstring& name) {
    return IsPlainFileName(std::u16string(name.begin(), name.end()));
}

}  // namespace

bool ReadUninstallData(const std::wstring& folder, UninstallData& data) {
    std::string bytes;
    UninstallRecords records;
    if (!ReadWholeFile(folder + L"\\uninstall.dat", bytes) || !ParseUninstallData(bytes, records)) return false;
    // Checked as UTF-16: in code page 936 a "\" byte may be half of a character.
    if (!ToWide(records.shortcutFile, data.shortcutFile) || !IsPlain(data.shortcutFile)) return false;
    if (!ToWide(records.productName, data.productName) || !IsPlain(data.productName)) return false;
    data.statsTag = records.commands.empty() ? std::string() : records.commands[0];
    data.commands.clear();
    for (size_t i = 1; i < records.commands.size(); ++i) {
        std::wstring command;
        if (!ToWide(records.commands[i], command) ||
            !NamesInstallFolderProgram(std::u16string(command.begin(), command.end()))) {
            return false;
        }
        data.commands.push_back(records.commands[i]);
    }
    return true;
}
