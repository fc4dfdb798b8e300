// The payload files this install wrote, and the programs of the install
// folder: one is held, started or loaded only when the file at its name is
// the one written there, and another leaves a line in the install log.
#include <windows.h>

#include <cstring>
#include <string>

#include "engine/child_programs.h"
#include "engine/install_log.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

// What the install worker does right after writing a payload file.
void RememberAsWritten(const char* entry, const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    RememberWrittenPayload(entry, IdentityOf(file));
    CloseHandle(file);
}

std::string Narrow(const std::wstring& text) {
    char narrow[MAX_PATH * 2] = {};
    WideCharToMultiByte(936, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

std::string RefusalLine(const std::wstring& path, DWORD error) {
    return "not the written file " + Narrow(path) + "   " + std::to_string(error) + "\r\n";
}

std::wstring SampleProgram(const wchar_t* name) {
    return OwnFolder() + L"\\..\\..\\sample-programs\\" + name;
}

}  // namespace

TEST(HoldWrittenPayloadGivesOnlyTheFileThisInstallWrote) {
    enum class After { Nothing, Replaced, NotRemembered, Removed };
    struct Case { int line; const char* remembered; const char* asked; After after; DWORD error; };
    const Case cases[] = {
        {__LINE__, "config/areas.txt", "config/areas.txt", After::Nothing, ERROR_SUCCESS},
        {__LINE__, "config/areas.txt", "CONFIG\\Areas.TXT", After::Nothing, ERROR_SUCCESS},  // as Windows names compare
        {__LINE__, "config/areas.txt", "config/areas.txt", After::Replaced, ERROR_ACCESS_DENIED},
        {__LINE__, "config/areas.txt", "config/areas.txt", After::NotRemembered, ERROR_ACCESS_DENIED},
        {__LINE__, "config/areas.txt", "config/areas.txt", After::Removed, ERROR_FILE_NOT_FOUND},
        {__LINE__, "config/areas.txt", "config/areas.tx", After::Nothing, ERROR_ACCESS_DENIED},  // no prefix match
        {__LINE__, "config/areas.tx", "config/areas.txt", After::Nothing, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        ForgetWrittenPayload();
        TempFolder folder;
        CreateDirectoryW((folder / L"config").c_str(), nullptr);
        const std::wstring path = folder / L"config\\areas.txt";
        CHECK_AT(c.line, WriteBytes(path, "written"));
        if (c.after != After::NotRemembered) RememberAsWritten(c.remembered, path);
        // Moved away, not deleted: a new file could take the deleted one's number
        // on a file system that reuses them at once (Linux under Wine; NTFS
        // adds a sequence number that tells the two apart).
        if (c.after == After::Replaced || c.after == After::Removed) {
            CHECK_AT(c.line, MoveFileW(path.c_str(), (folder / L"moved").c_str()));
        }
        if (c.after == After::Replaced) CHECK_AT(c.line, WriteBytes(path, "written"));  // the same bytes, another file
        DeleteFileW(InstallLogPath());

        HANDLE held = HoldWrittenPayload(c.asked, path.c_str());
        CHECK_AT(c.line, (held != INVALID_HANDLE_VALUE) == (c.error == ERROR_SUCCESS));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        CHECK_AT(c.line, ReadBytes(InstallLogPath()) == (c.error ? RefusalLine(path, c.error) : ""));
    }
    DeleteFileW(InstallLogPath());
    ForgetWrittenPayload();
}

// Nobody can write, rename or delete the file while it is held; reading and
// running are shared.
TEST(AHeldWrittenFileStaysAsWrittenUntilLetGo) {
    ForgetWrittenPayload();
    TempFolder folder, other;
    const std::wstring path = folder / L"js.dll";
    CHECK(WriteBytes(path, "written"));
    CHECK(WriteBytes(other / L"planted", "planted"));
    RememberAsWritten("js.dll", path);
    HANDLE held = HoldWrittenPayload("js.dll", path.c_str());
    CHECK(held != INVALID_HANDLE_VALUE);

    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(writer == INVALID_HANDLE_VALUE);
    CHECK(!DeleteFileW(path.c_str()));
    CHECK(!MoveFileExW(path.c_str(), (folder / L"moved").c_str(), 0));
    CHECK(!MoveFileExW((other / L"planted").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    CHECK(ReadBytes(path) == "written");

    CloseHandle(held);
    writer = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(writer != INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    ForgetWrittenPayload();
}

// The post-install commands and the icon animation run programs of the
// install folder, named with either separator; other programs run as given.
TEST(RunAndWaitStartsAProgramOfTheInstallFolderOnlyWhenItIsTheWrittenFile) {
    enum class State { Written, NotRemembered, Replaced, OutsideTheFolder };
    struct Case { int line; State state; const char* folderSuffix; bool runs; };
    const Case cases[] = {
        {__LINE__, State::Written, "/", true},  // the worker's working form
        {__LINE__, State::Written, "", true},   // a plain Windows path
        {__LINE__, State::NotRemembered, "/", false},
        {__LINE__, State::Replaced, "/", false},
        {__LINE__, State::OutsideTheFolder, "", true},  // not the install's: the guard is not asked
    };
    const std::string program = ReadBytes(SampleProgram(L"VersionCollect.exe"));
    CHECK(!program.empty());
    char savedFolder[kPathSize];
    memcpy(savedFolder, installManifest.installDir, kPathSize);
    for (const Case& c : cases) {
        ForgetWrittenPayload();
        TempFolder folder, logs, elsewhere;
        const std::wstring path = folder / L"VersionCollect.exe";
        CHECK_AT(c.line, WriteBytes(path, program));
        if (c.state != State::NotRemembered) RememberAsWritten("VersionCollect.exe", path);
        if (c.state == State::Replaced) {  // moved away, so that the new file cannot take its number
            CHECK_AT(c.line, MoveFileW(path.c_str(), (folder / L"moved.exe").c_str()) && WriteBytes(path, program));
        }
        std::string installDir = Narrow(c.state == State::OutsideTheFolder ? elsewhere.Path() : folder.Path());
        for (char& ch : installDir) {
            if (*c.folderSuffix == '/' && ch == '\\') ch = '/';
        }
        installDir += c.folderSuffix;
        strcpy(installManifest.installDir, installDir.c_str());
        const std::wstring log = logs / L"sample.log";
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", log.c_str());
        DeleteFileW(InstallLogPath());

        std::wstring command = L"\"";
        for (wchar_t ch : path) command += (*c.folderSuffix == '/' && ch == L'\\') ? L'/' : ch;
        RunAndWait((command + L"\" tag/0 install").c_str());
        CHECK_AT(c.line, ReadBytes(log) == (c.runs ? "VersionCollect.exe tag/0 install\n" : ""));
        const std::string logged = ReadBytes(InstallLogPath());
        CHECK_AT(c.line, c.runs ? logged.empty() : logged.find("not the written file ") == 0);
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", nullptr);
    }
    memcpy(installManifest.installDir, savedFolder, kPathSize);
    DeleteFileW(InstallLogPath());
    ForgetWrittenPayload();
}
