// Runs as "sales_id_file_test+77.exe": its own file name carries the sales id 77.
#include <windows.h>

#include <string>

#include "engine/child_programs.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\'));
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
        SetEnvironmentVariableW(L"KELVOR_FAKE_ENCODER", c.behaviour);

        CHECK_AT(c.line, WriteSubSalesId(folder.Path().c_str()) == c.result);
        CHECK_AT(c.line, ReadBytes(file) == c.content);
        // The installer keeps the library loaded; the test lets it go so that its folder can be removed.
        if (HMODULE loaded = GetModuleHandleW(library.c_str())) FreeLibrary(loaded);
    }
}

TEST(SalesIdFileCreatesTheConfigFolder) {
    TempFolder folder;
    const std::wstring library = folder / L"js.dll";
    CHECK(CopyFileW((OwnFolder() + L"\\..\\..\\sample-programs\\js.dll").c_str(), library.c_str(), FALSE));
    CHECK(WriteSubSalesId(folder.Path().c_str()));
    CHECK(ReadBytes(folder / L"config\\subSalesID.txt") == "3737");
    if (HMODULE loaded = GetModuleHandleW(library.c_str())) FreeLibrary(loaded);
}
