// What every child of the installer and the uninstaller is handed: the system
// folder as its current folder, the machine's PATH without the user's entries,
// and the "prefer system32" image-load policy in its attribute list, with a
// start without the policy where Windows refuses it. Wine takes the attribute
// and ignores it, so the list is recorded as it is built (updateChildAttribute)
// and what Windows is handed is recorded too (createChildProcess).
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

constexpr DWORD64 kPreferSystem32 = 0x1ULL << 60;

struct Attribute {
    DWORD_PTR id;
    DWORD64 policy;  // for the mitigation policy
    HANDLE parent;   // for the parent process
};

std::vector<Attribute> attributes;
bool refusePolicyInList = false;

BOOL WINAPI RecordingUpdate(LPPROC_THREAD_ATTRIBUTE_LIST list, DWORD flags, DWORD_PTR attribute, void* value,
                            SIZE_T size, void* previous, SIZE_T* returned) {
    Attribute record = {attribute, 0, nullptr};
    if (attribute == PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY && size == sizeof(DWORD64)) {
        record.policy = *static_cast<DWORD64*>(value);
        if (refusePolicyInList) {
            SetLastError(ERROR_NOT_SUPPORTED);  // as Windows 7 refuses a 64-bit policy
            return FALSE;
        }
    }
    if (attribute == PROC_THREAD_ATTRIBUTE_PARENT_PROCESS) record.parent = *static_cast<HANDLE*>(value);
    attributes.push_back(record);
    return UpdateProcThreadAttribute(list, flags, attribute, value, size, previous, returned);
}

struct Created {
    DWORD flags;
    std::wstring currentFolder;
    std::vector<std::wstring> environment;
    DWORD startupSize;
    bool hasList;
};

std::vector<Created> created;
bool refusePolicyInCreate = false;

BOOL WINAPI RecordingCreate(const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
                            SECURITY_ATTRIBUTES* threadAttributes, BOOL inherit, DWORD flags, void* environment,
                            const wchar_t* currentFolder, STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
    Created record = {flags, currentFolder ? currentFolder : L"", {}, startup->cb, false};
    for (auto* entry = static_cast<const wchar_t*>(environment); entry && *entry; entry += wcslen(entry) + 1) {
        record.environment.emplace_back(entry);
    }
    record.hasList = (flags & EXTENDED_STARTUPINFO_PRESENT) &&
                     reinterpret_cast<STARTUPINFOEXW*>(startup)->lpAttributeList != nullptr;
    created.push_back(record);
    if (refusePolicyInCreate && !attributes.empty() && (flags & EXTENDED_STARTUPINFO_PRESENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);  // as Windows 8 refuses a policy bit it does not know
        return FALSE;
    }
    return CreateProcessW(application, commandLine, processAttributes, threadAttributes, inherit, flags, environment,
                          currentFolder, startup, process);
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// Starts cmd.exe's quick exit through StartChildProcess with the recorders in place.
bool StartQuickChild(HANDLE parent = nullptr) {
    std::wstring line = L"\"" + SystemFolder() + L"\\cmd.exe\" /c exit 0";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const bool started = StartChildProcess(nullptr, &line[0], false, CREATE_NO_WINDOW, nullptr, startup, process,
                                           parent);
    if (started) {
        WaitForSingleObject(process.hProcess, 30000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return started;
}

std::vector<std::wstring> Block(const std::vector<wchar_t>& block) {
    std::vector<std::wstring> entries;
    for (const wchar_t* entry = block.data(); *entry; entry += wcslen(entry) + 1) entries.emplace_back(entry);
    return entries;
}

}  // namespace

TEST(ChildEnvironmentCarriesTheMachinePathInPlaceOfTheUsers) {
    struct Case { int line; std::vector<std::wstring> current; std::vector<std::wstring> expected; };
    const Case cases[] = {
        {__LINE__, {L"A=1", L"Path=C:\\mine;C:\\Windows", L"B=2"}, {L"A=1", L"Path=M", L"B=2"}},
        {__LINE__, {L"=C:=C:\\Downloads", L"PATH=C:\\mine", L"path=again"}, {L"Path=M"}},  // one value; no drive folder
        {__LINE__, {L"PathExt=.EXE"}, {L"PathExt=.EXE", L"Path=M"}},  // only the name itself
        {__LINE__, {}, {L"Path=M"}},
    };
    for (const Case& c : cases) {
        std::wstring current;
        for (const std::wstring& entry : c.current) current += entry + L'\0';
        current += L'\0';
        const std::vector<wchar_t> block = ChildEnvironment(current.c_str(), L"M");
        CHECK_AT(c.line, Block(block) == c.expected);
        CHECK_AT(c.line, block.size() >= 2 && block[block.size() - 1] == L'\0' && block[block.size() - 2] == L'\0');
    }
}

TEST(MachinePathLeavesOutTheUsersEntries) {
    wchar_t saved[32768];
    const DWORD length = GetEnvironmentVariableW(L"PATH", saved, 32768);
    SetEnvironmentVariableW(L"PATH", L"C:\\users\\bob\\bin;C:\\Windows\\system32");
    SetEnvironmentVariableW(L"SystemRoot", L"C:\\users\\bob");  // a shadowing variable counts for nothing
    const std::wstring path = MachinePath();
    SetEnvironmentVariableW(L"PATH", length ? saved : nullptr);
    wchar_t windows[MAX_PATH];
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    SetEnvironmentVariableW(L"SystemRoot", windows);
    CHECK(path.find(L"bob") == std::wstring::npos);
    CHECK(path.find(L'%') == std::wstring::npos);
    const std::wstring system = SystemFolder();
    CHECK(CompareStringOrdinal(path.c_str(), static_cast<int>(system.size()), system.c_str(),
                               static_cast<int>(system.size()), TRUE) == CSTR_EQUAL);
}

TEST(ChildrenStartInTheSystemFolderWithThePreferSystem32Policy) {
    createChildProcess = RecordingCreate;
    updateChildAttribute = RecordingUpdate;
    attributes.clear();
    created.clear();
    CHECK(StartQuickChild());
    CHECK(created.size() == 1);
    if (created.size() == 1) {
        const Created& c = created[0];
        CHECK(c.currentFolder == SystemFolder());
        CHECK((c.flags & (CREATE_UNICODE_ENVIRONMENT | CREATE_DEFAULT_ERROR_MODE | EXTENDED_STARTUPINFO_PRESENT)) ==
              (CREATE_UNICODE_ENVIRONMENT | CREATE_DEFAULT_ERROR_MODE | EXTENDED_STARTUPINFO_PRESENT));
        CHECK(c.startupSize == sizeof(STARTUPINFOEXW) && c.hasList);
        int paths = 0;
        for (const std::wstring& entry : c.environment) {
            if (CompareStringOrdinal(entry.c_str(), 5, L"Path=", 5, TRUE) == CSTR_EQUAL) {
                ++paths;
                CHECK(entry == L"Path=" + MachinePath());
            }
        }
        CHECK(paths == 1);
    }
    CHECK(attributes.size() == 1);
    if (attributes.size() == 1) {
        CHECK(attributes[0].id == PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY);
        CHECK(attributes[0].policy == kPreferSystem32);
    }
    createChildProcess = CreateProcessW;
    updateChildAttribute = UpdateProcThreadAttribute;
}

// A parent process named: the child is created as its child, with the policy too.
TEST(ChildOfANamedParentCarriesBothAttributes) {
    HANDLE self = OpenProcess(PROCESS_CREATE_PROCESS, FALSE, GetCurrentProcessId());
    CHECK(self != nullptr);
    updateChildAttribute = RecordingUpdate;
    attributes.clear();
    CHECK(StartQuickChild(self));
    CHECK(attributes.size() == 2);
    if (attributes.size() == 2) {
        CHECK(attributes[0].id == PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY);
        CHECK(attributes[1].id == PROC_THREAD_ATTRIBUTE_PARENT_PROCESS && attributes[1].parent == self);
    }
    updateChildAttribute = UpdateProcThreadAttribute;
    if (self) CloseHandle(self);
}

// Where Windows refuses the policy, in the list (Windows 7) or when creating
// the process (Windows 8, which does not know its bit), the child starts without it.
TEST(ChildStartsWithoutThePolicyWhereWindowsRefusesIt) {
    struct Case { int line; bool refuseInList; bool refuseInCreate; size_t creates; };
    const Case cases[] = {
        {__LINE__, true, false, 1},
        {__LINE__, false, true, 2},
    };
    for (const Case& c : cases) {
        createChildProcess = RecordingCreate;
        updateChildAttribute = RecordingUpdate;
        refusePolicyInList = c.refuseInList;
        refusePolicyInCreate = c.refuseInCreate;
        attributes.clear();
        created.clear();
        CHECK_AT(c.line, StartQuickChild());
        CHECK_AT(c.line, created.size() == c.creates);
        if (!created.empty()) {
            CHECK_AT(c.line, !(created.back().flags & EXTENDED_STARTUPINFO_PRESENT));
            CHECK_AT(c.line, created.back().currentFolder == SystemFolder());
        }
        refusePolicyInList = refusePolicyInCreate = false;
        createChildProcess = CreateProcessW;
        updateChildAttribute = UpdateProcThreadAttribute;
    }
}
