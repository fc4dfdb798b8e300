// The removal of program files below the install folder that the install did
// not write: by content ("MZ"), whatever the name; payload entries, data files
// and a folder that already was the installer's stay. Each removal has its
// line in the install log.
#include <windows.h>

#include <string>

#include "engine/foreign_programs.h"
#include "engine/install_log.h"
#include "platform/code_page.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

const std::string kProgram = std::string("MZ\x90\0\3\0\0\0", 8) + "any program image";

std::string RemovedLine(const std::wstring& path) {
    char narrow[2 * MAX_PATH];
    WideToNarrowExact(path.c_str(), narrow, sizeof narrow);
    return std::string("removed a program the install did not write ") + narrow + "   0\r\n";
}

}  // namespace

TEST(ProgramFilesTheInstallDidNotWriteAreRemovedByContent) {
    TempFolder root;
    CreateDirectoryW((root / L"KelVorGU").c_str(), nullptr);
    CreateDirectoryW((root / L"KelVorGU\\deep").c_str(), nullptr);
    struct Case { int line; const wchar_t* name; std::string bytes; bool stays; };
    const Case cases[] = {
        {__LINE__, L"version.dll", kProgram, false},
        {__LINE__, L"KelVorGU\\winmm.dll", kProgram, false},            // in a payload folder
        {__LINE__, L"KelVorGU\\deep\\helper.tmp", kProgram, false},     // any name, any depth
        {__LINE__, L"VersionCollect.exe", kProgram, true},              // a payload entry
        {__LINE__, L"kelvorgu\\kelvorgu.exe", kProgram, true},          // one, as Windows compares names
        {__LINE__, L"notes.dll", "plain text", true},                   // no program
        {__LINE__, L"M", "M", true},                                    // too short to be one
        {__LINE__, L"empty.exe", "", true},
    };
    for (const Case& c : cases) CHECK_AT(c.line, WriteBytes(root / c.name, c.bytes));
    HeldFolder held;
    CHECK(held.Open(root.Path().c_str()) == ERROR_SUCCESS);
    DeleteFileW(InstallLogPath());

    RemoveForeignPrograms(held, (root.Path() + L"\\").c_str(), false);

    const std::string log = ReadBytes(InstallLogPath());
    for (const Case& c : cases) {
        CHECK_AT(c.line, Exists(root / c.name) == c.stays);
        CHECK_AT(c.line, (log.find(RemovedLine(root / c.name)) != std::string::npos) == !c.stays);
    }
    DeleteFileW(InstallLogPath());
}

TEST(AFolderThatWasTheInstallersKeepsItsFiles) {
    TempFolder root;
    CHECK(WriteBytes(root / L"version.dll", kProgram));
    HeldFolder held;
    CHECK(held.Open(root.Path().c_str()) == ERROR_SUCCESS);
    RemoveForeignPrograms(held, root.Path().c_str(), true);
    CHECK(Exists(root / L"version.dll"));
}
