#include "uninstaller/uninstall_rules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/check.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(TheInstalledFilesAreThePayloadAndTheInstallsOwnFiles) {
    const std::vector<std::string> files = InstalledFiles(installManifest);
    CHECK(files.size() == 109);
    CHECK(files.front() == "areanode.txt");
    CHECK(Contains(files, "uninstall.exe") && Contains(files, "KelVorGU/config/KelVorGU.txt"));
    CHECK(Contains(files, "uninstall.dat") && Contains(files, "config/subSalesID.txt"));
}

TEST(FoldersComeDeepestFirstAndOnce) {
    const std::vector<std::string> folders = FoldersHolding({"a.txt", "k/c/x.txt", "k/y.txt", "d/z", "k/c/w"});
    CHECK((folders == std::vector<std::string>{"k/c", "k", "d"}));
    const std::vector<std::string> installed = FoldersHolding(InstalledFiles(installManifest));
    const auto position = [&](const char* folder) { return std::find(installed.begin(), installed.end(), folder); };
    CHECK(position("KelVorGU/config") != installed.end());
    CHECK(position("KelVorGU/config") < position("KelVorGU"));
    CHECK(position("config") != installed.end() && position("KVNetHelper") != installed.end());
}

TEST(OnlyProgramsOfTheInstallFolderAreRun) {
    struct Case { int line; const char16_t* command; bool runs; };
    const Case cases[] = {
        {__LINE__, u"VersionCollect.exe 89226557_2014/3.8450.21830 uninstall", true},
        {__LINE__, u"uninstallLsp.exe", true},
        {__LINE__, u"..\\evil.exe uninstall", false},
        {__LINE__, u"C:\\Windows\\evil.exe", false},
        {__LINE__, u"sub/evil.exe", false},
        {__LINE__, u"C:evil.exe", false},
        {__LINE__, u" leading-blank.exe", false},
        {__LINE__, u"", false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, NamesInstallFolderProgram(c.command) == c.runs);
}

TEST(TheRunValueIsOursOnlyWhenItNamesAFileOfTheFolder) {
    const std::u16string folder = u"C:\\Program Files\\kelvor";
    struct Case { int line; const char16_t* value; bool ours; };
    const Case cases[] = {
        {__LINE__, u"\"C:\\Program Files\\kelvor\\kelvor.exe\"", true},   // as the install writes it
        {__LINE__, u"\"c:\\PROGRAM FILES\\KELVOR\\kelvor.exe\"", true},   // Windows paths ignore letter case
        {__LINE__, u"C:\\Program Files\\kelvor\\kelvor.exe", true},
        {__LINE__, u"\"C:\\Program Files\\kelvor2\\kelvor.exe\"", false},  // a neighbouring folder
        {__LINE__, u"\"C:\\Program Files\\kelvor\\sub\\kelvor.exe\"", false},
        {__LINE__, u"\"C:\\Program Files\\kelvor\\..\\other.exe\"", false},
        {__LINE__, u"\"C:\\Program Files\\kelvor\\kelvor.exe\" -autorun", false},
        {__LINE__, u"\"C:\\Program Files\\kelvor\\kelvor.exe", false},     // unclosed quote
        {__LINE__, u"\"C:\\Program Files\\kelvor\\\"", false},
        {__LINE__, u"", false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, RunValuePointsInto(c.value, folder) == c.ours);
    CHECK(!RunValuePointsInto(u"\\kelvor.exe", u""));
}

TEST(PendingReplacementsIntoTheFolderAreDroppedAndNothingElse) {
    using namespace std::string_literals;
    const std::u16string folder = u"C:\\kelvor";
    const std::u16string replace = u"\\??\\C:\\kelvor\\~kelvor-0000000A.tmp\0!\\??\\C:\\KELVOR\\js.dll\0"s;
    const std::u16string deletion = u"\\??\\C:\\kelvor\\Uninstall.exe\0\0"s;
    const std::u16string elsewhere = u"\\??\\C:\\a.tmp\0!\\??\\C:\\kelvor2\\js.dll\0"s;
    struct Case { int line; std::u16string operations; std::u16string kept; };
    const Case cases[] = {
        {__LINE__, replace + u"\0"s, u"\0"s},
        {__LINE__, deletion + replace + elsewhere + u"\0"s, deletion + elsewhere + u"\0"s},
        {__LINE__, u"\\??\\C:\\x\0\\??\\C:\\kelvor\\sub\\y\0\0"s, u"\0"s},  // a replacement without "!" too
        {__LINE__, u"\\??\\C:\\x\0\\??\\C:\\kelvor\0\0"s, u"\\??\\C:\\x\0\\??\\C:\\kelvor\0\0"s},  // the folder itself
        {__LINE__, u""s, u"\0"s},
    };
    for (const Case& c : cases) CHECK_AT(c.line, WithoutReplacementsInto(c.operations, folder) == c.kept);
}

TEST(TheQuietSwitchIsDashOrSlashS) {
    struct Case { int line; const char16_t* argument; bool quiet; };
    const Case cases[] = {
        {__LINE__, u"-s", true}, {__LINE__, u"/S", true}, {__LINE__, u"-S", true},
        {__LINE__, u"s", false}, {__LINE__, u"-silent", false}, {__LINE__, u"", false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, IsQuietSwitch(c.argument) == c.quiet);
}
