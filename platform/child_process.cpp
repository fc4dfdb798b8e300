#include "platform/child_process.h"

#include <cwchar>

ProcessCreator createChildProcess = CreateProcessW;
AttributeUpdater updateChildAttribute = UpdateProcThreadAttribute;

namespace {

constexpr wchar_t kMachineEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr DWORD kPathUnits = 32767;  // the longest environment value
// PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_PREFER_SYSTEM32_ALWAYS_ON, which
// the headers give only to programs built for Windows 10 alone.
constexpr DWORD64 kPreferSystem32 = 0x1ULL << 60;

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

bool StartsWithName(const wchar_t* entry, const wchar_t* name) {
    const size_t length = wcslen(name);
    return CompareStringOrdinal(entry, static_cast<int>(length), name, static_cast<int>(length), TRUE) ==
               CSTR_EQUAL &&
           entry[length] == L'=';
}

// One PATH entry with the Windows folder's variables expanded; empty when it names another variable.
std::wstring ExpandedEntry(std::wstring entry, const std::wstring& windows) {
    for (const wchar_t* variable : {L"%SystemRoot%", L"%windir%"}) {
        const int length = static_cast<int>(wcslen(variable));
        for (size_t at = entry.find(L'%'); at != std::wstring::npos; at = entry.find(L'%', at + 1)) {
            if (entry.size() - at >= static_cast<size_t>(length) &&
                CompareStringOrdinal(entry.c_str() + at, length, variable, length, TRUE) == CSTR_EQUAL) {
                entry.replace(at, length, windows);
                at += windows.size() - 1;
            }
        }
    }
    return entry.find(L'%') == std::wstring::npos ? entry : std::wstring();
}

// The attribute list of one start: "prefer system32" when preferSystem, the parent when given.
class ChildAttributes {
public:
    ChildAttributes(bool preferSystem, HANDLE parent) : parentProcess(parent) {
        const DWORD count = (preferSystem ? 1 : 0) + (parent ? 1 : 0);
        if (count == 0) return;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        storage.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!InitializeProcThreadAttributeList(list, count, 0, &size)) {
            list = nullptr;
            return;
        }
        // A system that does not know the policy refuses it here or in CreateProcessW.
        if (preferSystem) {
            hasPolicy = updateChildAttribute(list, 0, PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY, &policy,
                                             sizeof policy, nullptr, nullptr) != FALSE;
        }
        if (parent) {
            hasParent = updateChildAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parentProcess,
                                             sizeof parentProcess, nullptr, nullptr) != FALSE;
        }
    }
    ChildAttributes(const ChildAttributes&) = delete;
    ChildAttributes& operator=(const ChildAttributes&) = delete;
    ~ChildAttributes() {
        if (list) DeleteProcThreadAttributeList(list);
    }

    // None when nothing could be put in it.
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return hasPolicy || hasParent ? list : nullptr; }
    bool HasPolicy() const { return hasPolicy; }
    // A parent asked for that the list could not name: the child must not start as ours instead.
    bool MissesParent() const { return parentProcess && !hasParent; }

private:
    DWORD64 policy = kPreferSystem32;
    HANDLE parentProcess;
    std::vector<unsigned char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    bool hasPolicy = false;
    bool hasParent = false;
};

bool Create(const wchar_t* applicationName, wchar_t* commandLine, bool inheritHandles, DWORD creationFlags,
            std::vector<wchar_t>& environment, const wchar_t* currentFolder, STARTUPINFOW& startup,
            PROCESS_INFORMATION& process, bool preferSystem, HANDLE parentProcess) {
    ChildAttributes attributes(preferSystem, parentProcess);
    if (attributes.MissesParent()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    STARTUPINFOEXW extended = {};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof extended;
    extended.lpAttributeList = attributes.List();
    const DWORD flags = creationFlags | CREATE_DEFAULT_ERROR_MODE | CREATE_UNICODE_ENVIRONMENT |
                        (attributes.List() ? EXTENDED_STARTUPINFO_PRESENT : 0);
    process = {};
    if (createChildProcess(applicationName, commandLine, nullptr, nullptr, inheritHandles ? TRUE : FALSE, flags,
                           environment.data(), currentFolder, &extended.StartupInfo, &process)) {
        return true;
    }
    const DWORD error = GetLastError();
    // Windows before the policy refuses its bit here: start without it.
    if (attributes.HasPolicy() && (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED)) {
        return Create(applicationName, commandLine, inheritHandles, creationFlags, environment, currentFolder,
                      startup, process, false, parentProcess);
    }
    return false;
}

}  // namespace

std::wstring MachinePath() {
    const std::wstring windows = WindowsFolder();
    std::vector<wchar_t> value(kPathUnits + 1, L'\0');
    DWORD size = kPathUnits * sizeof(wchar_t);
    DWORD type = 0;
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineEnvironmentKey, 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        status = RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
        RegCloseKey(key);
    }
    std::wstring path;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && !windows.empty()) {
        const std::wstring text = value.data();
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find(L';', start);
            if (end == std::wstring::npos) end = text.size();
            const std::wstring entry = ExpandedEntry(text.substr(start, end - start), windows);
            if (!entry.empty()) path += (path.empty() ? L"" : L";") + entry;
            start = end + 1;
        }
    }
    if (path.empty()) path = SystemFolder() + L";" + windows + L";" + SystemFolder() + L"\\Wbem";
    return path;
}

std::vector<wchar_t> ChildEnvironment(const wchar_t* current, const std::wstring& path) {
    std::vector<wchar_t> block;
    bool pathWritten = false;
    auto append = [&block](const std::wstring& text) {
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(L'\0');
    };
    for (const wchar_t* entry = current; entry && *entry; entry += wcslen(entry) + 1) {
        if (entry[0] == L'=') continue;  // a drive's current folder
        if (StartsWithName(entry, L"Path")) {
            if (!pathWritten) append(L"Path=" + path);
            pathWritten = true;
            continue;
        }
        append(entry);
    }
    if (!pathWritten) append(L"Path=" + path);
    block.push_back(L'\0');
    return block;
}

bool StartChildProcess(const wchar_t* applicationName, wchar_t* commandLine, bool inheritHandles, DWORD creationFlags,
                       const wchar_t* currentFolder, STARTUPINFOW& startup, PROCESS_INFORMATION& process,
                       HANDLE parentProcess) {
    const std::wstring systemFolder = SystemFolder();
    LPWCH current = GetEnvironmentStringsW();
    std::vector<wchar_t> environment = ChildEnvironment(current, MachinePath());
    if (current) FreeEnvironmentStringsW(current);
    return Create(applicationName, commandLine, inheritHandles, creationFlags, environment,
                  currentFolder ? currentFolder : (systemFolder.empty() ? nullptr : systemFolder.c_str()), startup,
                  process, true, parentProcess);
}
