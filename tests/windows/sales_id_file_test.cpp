// Runs as "sales_id_file_test+77.exe": its own file name carries the sales id 77.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/child_programs.h"
#include "engine/install_log.h"
#include "engine/written_payload.h"
#include "platform/full_path_library.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

// The library is loaded only as the file the install wrote: what the install
// worker records right after writing it.
void RememberAsWritten(const std::wstring& library) {
    HANDLE file = CreateFileW(library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    RememberWrittenPayload("js.dll", IdentityOf(file));
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// An install folder as the worker leaves it before the sales id:
// "config\subSalesID.txt" holding "kept", and the sample encoder as "js.dll".
struct EncoderFolder {
    EncoderFolder() {
        CreateDirectoryW((folder / L"config").c_str(), nullptr);
        WriteBytes(folder / L"config\\subSalesID.txt", "kept");
        copied = CopyFileW(SampleEncoder().c_str(), library.c_str(), FALSE) != FALSE;
    }
    static std::wstring SampleEncoder() { return OwnFolder() + L"\\..\\..\\sample-programs\\js.dll"; }
    // Another file takes the name of the one the install wrote, which is moved
    // away so that the new file cannot take its number.
    bool PutAnotherInItsPlace() const {
        return MoveFileW(library.c_str(), (folder / L"js.old").c_str()) &&
               CopyFileW(SampleEncoder().c_str(), library.c_str(), FALSE);
    }
    TempFolder folder;
    const std::wstring library = folder / L"js.dll";
    bool copied = false;
};

struct LoadCall { std::wstring path; DWORD flags; };
std::vector<LoadCall> loadCalls;
DWORD refusal = ERROR_SUCCESS;  // the error of the first call, or none

// Stands for a system that refuses the first call with refusal (Windows 7
// without the update that brought the LOAD_LIBRARY_SEARCH_* flags refuses
// them with ERROR_INVALID_PARAMETER), and loads as asked after that.
HMODULE WINAPI RefusingFirstLoad(const wchar_t* path, HANDLE reserved, DWORD flags) {
    loadCalls.push_back({path, flags});
    if (loadCalls.size() == 1 && refusal != ERROR_SUCCESS) {
        SetLastError(refusal);
        return nullptr;
    }
    return LoadLibraryExW(path, reserved, flags);
}

// The sales id step as the worker runs it, in the install folder it holds.
bool WriteSalesIdIn(const std::wstring& installFolder) {
    HeldFolder held;
    CHECK(held.Open(installFolder.c_str()) == ERROR_SUCCESS);
    return WriteSubSalesId(held, installFolder.c_str());
}

}  // namespace

TEST(SalesIdFileIsWrittenOnlyWhenTheEncoderSucceeds) {
    const std::wstring here = OwnFolder();
    const std::wstring sampleEncoder = here + L"\\..\\..\\sample-programs\\js.dll";
    const std::wstring fake = here + L"\\fake_encoder.dll";
    const std::wstring fakeWithoutExport = here + L"\\fake_encoder_other.dll";
    // library empty: no "js.dll" in the install folder.
    struct Case { int line; std::wstring library; const wchar_t* behaviour; bool result; std::string content; };
    const std::string kept = "kept";
    const Case cases[] = {
        {__LINE__, sampleEncoder, L"", true, "3737"},  // "77" in upper-case hexadecimal
        {__LINE__, L"", L"", false, kept},
        {__LINE__, fakeWithoutExport, L"", false, kept},
        {__LINE__, fake, L"fail", false, kept},
        {__LINE__, fake, L"overlong", true, std::string(500, 'x')},  // never past the 500-byte buffer
        {__LINE__, fake, L"empty", true, ""},                          // an empty output empties the file
        {__LINE__, fake, L"lines", true, "a\r\nb"},                    // text mode
    };
    for (const Case& c : cases) {
        TempFolder folder;
        CreateDirectoryW((folder / L"config").c_str(), nullptr);
        const std::wstring file = folder / L"config\\subSalesID.txt";
        WriteBytes(file, kept);
        const std::wstring library = folder / L"js.dll";
        if (!c.library.empty()) CHECK_AT(c.line, CopyFileW(c.library.c_str(), library.c_str(), FALSE));
        RememberAsWritten(library);
        SetEnvironmentVariableW(L"KELVOR_FAKE_ENCODER", c.behaviour);

        CHECK_AT(c.line, WriteSalesIdIn(folder.Path()) == c.result);
        CHECK_AT(c.line, ReadBytes(file) == c.content);
        // The installer keeps the library loaded; the test lets it go so that its folder can be removed.
        if (HMODULE loaded = GetModuleHandleW(library.c_str())) FreeLibrary(loaded);
    }
}

TEST(SalesIdFileCreatesTheConfigFolder) {
    TempFolder folder;
    const std::wstring library = folder / L"js.dll";
    CHECK(CopyFileW((OwnFolder() + L"\\..\\..\\sample-programs\\js.dll").c_str(), library.c_str(), FALSE));
    RememberAsWritten(library);
    CHECK(WriteSalesIdIn(folder.Path()));
    CHECK(ReadBytes(folder / L"config\\subSalesID.txt") == "3737");
    if (HMODULE loaded = GetModuleHandleW(library.c_str())) FreeLibrary(loaded);
}

// A hard link at the file's name (to a file of somebody else's) is replaced
// as a name: the other file keeps its bytes.
TEST(SalesIdFileIsNeverWrittenThroughALink) {
    TempFolder folder, elsewhere;
    const std::wstring library = folder / L"js.dll";
    CHECK(CopyFileW((OwnFolder() + L"\\..\\..\\sample-programs\\js.dll").c_str(), library.c_str(), FALSE));
    RememberAsWritten(library);
    const std::wstring theirs = elsewhere / L"theirs.txt";
    CHECK(WriteBytes(theirs, "theirs") && CreateDirectoryW((folder / L"config").c_str(), nullptr));
    CHECK(CreateHardLinkW((folder / L"config\\subSalesID.txt").c_str(), theirs.c_str(), nullptr));
    CHECK(WriteSalesIdIn(folder.Path()));
    CHECK(ReadBytes(folder / L"config\\subSalesID.txt") == "3737");
    CHECK(ReadBytes(theirs) == "theirs");
    if (HMODULE loaded = GetModuleHandleW(library.c_str())) FreeLibrary(loaded);
}

// "js.dll" loads with the libraries it imports from its own folder and the
// system folder only: never from the current folder or PATH, where anybody
// could have put a library of that name.
TEST(SalesIdEncoderFindsTheLibrariesItImportsInItsOwnFolderOnly) {
    const std::wstring splitEncoder = OwnFolder() + L"\\..\\split-encoder";
    enum class Helper { Beside, Missing, InCurrentFolder, OnPath };
    struct Case { int line; Helper helper; bool result; std::string content; };
    const Case cases[] = {
        {__LINE__, Helper::Beside, true, "3737"},
        {__LINE__, Helper::Missing, false, "kept"},
        {__LINE__, Helper::InCurrentFolder, false, "kept"},
        {__LINE__, Helper::OnPath, false, "kept"},
    };
    wchar_t oldCurrent[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, oldCurrent);
    wchar_t oldPath[32767];
    GetEnvironmentVariableW(L"PATH", oldPath, 32767);
    for (const Case& c : cases) {
        TempFolder folder, elsewhere;
        CreateDirectoryW((folder / L"config").c_str(), nullptr);
        WriteBytes(folder / L"config\\subSalesID.txt", "kept");
        const std::wstring library = folder / L"js.dll";
        CHECK_AT(c.line, CopyFileW((splitEncoder + L"\\js.dll").c_str(), library.c_str(), FALSE));
        RememberAsWritten(library);
        const std::wstring helper = splitEncoder + L"\\kelvor_hex.dll";
        const std::wstring helperCopy = (c.helper == Helper::Beside ? folder : elsewhere) / L"kelvor_hex.dll";
        if (c.helper != Helper::Missing) CHECK_AT(c.line, CopyFileW(helper.c_str(), helperCopy.c_str(), FALSE));
        if (c.helper == Helper::InCurrentFolder) SetCurrentDirectoryW(elsewhere.Path().c_str());
        if (c.helper == Helper::OnPath) SetEnvironmentVariableW(L"PATH", (elsewhere.Path() + L";" + oldPath).c_str());

        CHECK_AT(c.line, WriteSalesIdIn(folder.Path()) == c.result);
        CHECK_AT(c.line, ReadBytes(folder / L"config\\subSalesID.txt") == c.content);
        SetCurrentDirectoryW(oldCurrent);
        SetEnvironmentVariableW(L"PATH", oldPath);
        if (HMODULE loaded = GetModuleHandleW(library.c_str())) FreeLibrary(loaded);
        if (HMODULE loaded = GetModuleHandleW(L"kelvor_hex.dll")) FreeLibrary(loaded);
    }
}

// A "js.dll" that is not the file the install wrote (one planted and held
// open, so that the install could not write over it) is never loaded.
TEST(SalesIdEncoderThatIsNotTheWrittenFileIsNotLoaded) {
    struct Case { int line; bool rememberedAnother; };
    const Case cases[] = {
        {__LINE__, false},  // the install wrote no "js.dll"
        {__LINE__, true},   // it wrote one, and another took its name
    };
    for (const Case& c : cases) {
        ForgetWrittenPayload();
        EncoderFolder install;
        const TempFolder& folder = install.folder;
        const std::wstring& library = install.library;
        CHECK_AT(c.line, install.copied);
        if (c.rememberedAnother) {
            RememberAsWritten(library);
            CHECK_AT(c.line, install.PutAnotherInItsPlace());
        }
        DeleteFileW(InstallLogPath());

        CHECK_AT(c.line, !WriteSalesIdIn(folder.Path()));
        CHECK_AT(c.line, GetModuleHandleW(library.c_str()) == nullptr);
        CHECK_AT(c.line, ReadBytes(folder / L"config\\subSalesID.txt") == "kept");
        const std::string line = ReadBytes(InstallLogPath());
        CHECK_AT(c.line, line.find("not the written file ") == 0 && line.find("\\js.dll   5\r\n") != std::string::npos);
    }
    DeleteFileW(InstallLogPath());
    ForgetWrittenPayload();
}

// Where the newer search flags are refused as an invalid parameter, the
// library is loaded once more by the same full path with the older flag that
// looks for its imports in its own folder first, and the sales id is still
// written; any other failure is final. The written file is still the only
// one loaded.
TEST(SalesIdEncoderLoadsWithTheOlderSearchFlagWhereTheNewerAreRefused) {
    const DWORD newer = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    enum class Written { Remembered, Another };
    struct Case { int line; DWORD refusal; Written written; std::vector<DWORD> flags; bool result; std::string content; };
    const Case cases[] = {
        {__LINE__, ERROR_SUCCESS, Written::Remembered, {newer}, true, "3737"},
        {__LINE__, ERROR_INVALID_PARAMETER, Written::Remembered, {newer, LOAD_WITH_ALTERED_SEARCH_PATH}, true, "3737"},
        {__LINE__, ERROR_MOD_NOT_FOUND, Written::Remembered, {newer}, false, "kept"},
        {__LINE__, ERROR_INVALID_PARAMETER, Written::Another, {}, false, "kept"},  // never loaded at all
    };
    for (const Case& c : cases) {
        ForgetWrittenPayload();
        EncoderFolder install;
        const TempFolder& folder = install.folder;
        const std::wstring& library = install.library;
        CHECK_AT(c.line, install.copied);
        RememberAsWritten(library);
        if (c.written == Written::Another) CHECK_AT(c.line, install.PutAnotherInItsPlace());
        loadCalls.clear();
        refusal = c.refusal;
        loadLibraryEx = RefusingFirstLoad;

        CHECK_AT(c.line, WriteSalesIdIn(folder.Path()) == c.result);

        loadLibraryEx = LoadLibraryExW;
        CHECK_AT(c.line, loadCalls.size() == c.flags.size());
        for (size_t k = 0; k < loadCalls.size() && k < c.flags.size(); ++k) {
            CHECK_AT(c.line, loadCalls[k].path == library && loadCalls[k].flags == c.flags[k]);
        }
        CHECK_AT(c.line, ReadBytes(folder / L"config\\subSalesID.txt") == c.content);
        if (HMODULE loaded = GetModuleHandleW(library.c_str())) FreeLibrary(loaded);
    }
    DeleteFileW(InstallLogPath());
    ForgetWrittenPayload();
}
