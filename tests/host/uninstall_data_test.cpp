#include "engine/uninstall_data.h"

#include <cstring>
#include <string>

#include "tests/check.h"

namespace {

std::string Field(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

}  // namespace

TEST(UninstallDataHoldsTheShortcutTheProductAndTheCommandRecords) {
    const std::string data = BuildUninstallData(installManifest);
    CHECK(data.size() == 832);
    // 凯沃 is BF AD CE D6 in code page 936.
    CHECK(data.substr(0, 64) == Field("\xBF\xAD\xCE\xD6.lnk", 64));
    CHECK(data.substr(64, 128) == Field("\xBF\xAD\xCE\xD6", 128));
    CHECK(data.substr(192, 128) == Field("89226557_2014/3.8450.21830", 128));
    CHECK(data.substr(320, 128) == Field("VersionCollect.exe 89226557_2014/3.8450.21830 uninstall", 128));
    CHECK(data.substr(704, 128) == Field("ZIDuver64.exe uninstall_icon", 128));
}

TEST(LongFieldsFillTheirRecordsWithoutTerminator) {
    InstallManifest manifest = installManifest;
    const std::string longCommand(200, 'c');
    strcpy(manifest.uninstallCommands.entries[2], longCommand.c_str());
    const std::string longName(70, 'n');
    manifest.shortcutName = longName.c_str();
    const std::string data = BuildUninstallData(manifest);
    CHECK(data.size() == 832);
    CHECK(data.substr(448, 128) == std::string(128, 'c'));
    CHECK(data.substr(576, 1) == "Z");  // the next record starts right after
    CHECK(data.substr(0, 64) == std::string(64, 'n'));
}

TEST(ReadsTheHeadOfEitherKindOfDataFile) {
    const std::string own = BuildUninstallData(installManifest);
    const std::string inno = Field("Inno Setup Uninstall Log (b)", 64) + Field("\xBF\xAD\xCE\xD6", 128) + "rest";
    const std::string fullName = Field("x.lnk", 64) + std::string(128, 'N') + "after";
    struct Case { int line; std::string bytes; std::string identification; std::string name; };
    const Case cases[] = {
        {__LINE__, own, "\xBF\xAD\xCE\xD6.lnk", "\xBF\xAD\xCE\xD6"},
        {__LINE__, inno, "Inno Setup Uninstall Log (b)", "\xBF\xAD\xCE\xD6"},
        {__LINE__, own.substr(0, 100), "\xBF\xAD\xCE\xD6.lnk", "\xBF\xAD\xCE\xD6"},  // 36 bytes of the name field
        {__LINE__, Field("id", 64) + "short name", "id", "short name"},
        {__LINE__, fullName, "x.lnk", std::string(128, 'N')},  // no terminator inside the field
        {__LINE__, std::string(64, 'I'), std::string(64, 'I'), ""},
        {__LINE__, "", "", ""},
        {__LINE__, Field("..\\x.lnk", 64) + Field("..", 128), "..\\x.lnk", ".."},
    };
    for (const Case& c : cases) {
        const UninstallDataHead head = ParseUninstallDataHead(c.bytes);
        CHECK_AT(c.line, head.identification == c.identification);
        CHECK_AT(c.line, head.name == c.name);
    }
}

TEST(OnlyBareFileNamesAreDeleted) {
    struct Case { int line; const char16_t* name; bool plain; };
    const Case cases[] = {
        {__LINE__, u"\u51ef\u6c83.lnk", true}, {__LINE__, u"x.lnk", true},
        {__LINE__, u"..\\x.lnk", false},        {__LINE__, u"a/b.lnk", false},
        {__LINE__, u"C:x.lnk", false},          {__LINE__, u"..", false},
        {__LINE__, u".", false},                {__LINE__, u"", false},
        {__LINE__, u"...lnk", true},
    };
    for (const Case& c : cases) CHECK_AT(c.line, IsPlainFileName(c.name) == c.plain);
}

TEST(TheNameFieldIsCheckedBeforeLnkIsAppended) {
    struct Case { int line; const char16_t* name; const char16_t* file; };
    const Case cases[] = {
        {__LINE__, u"\u51ef\u6c83", u"\u51ef\u6c83.lnk"}, {__LINE__, u"x", u"x.lnk"},
        {__LINE__, u"..", u""},  // would be "...lnk", a bare name, if checked after
        {__LINE__, u".", u""},   {__LINE__, u"", u""},  {__LINE__, u"..\\x", u""},
        {__LINE__, u"a/b", u""}, {__LINE__, u"C:x", u""}, {__LINE__, u"...", u"....lnk"},
    };
    for (const Case& c : cases) CHECK_AT(c.line, ShortcutFileOfName(c.name) == c.file);
}

TEST(RecognisesInnoLogsByTheirFirstFourCharacters) {
    CHECK(IsInnoIdentification(u"Inno Setup Uninstall Log (b)"));
    CHECK(IsInnoIdentification(u"Inno"));
    CHECK(!IsInnoIdentification(u"inno Setup"));
    CHECK(!IsInnoIdentification(u"Inn"));
    CHECK(!IsInnoIdentification(u"\u51ef\u6c83.lnk"));
}

TEST(TheUninstallerReadsBackWhatTheInstallWrote) {
    UninstallRecords records;
    CHECK(ParseUninstallData(BuildUninstallData(installManifest), records));
    CHECK(records.shortcutFile == "\xBF\xAD\xCE\xD6.lnk");
    CHECK(records.productName == "\xBF\xAD\xCE\xD6");
    CHECK(records.commands.size() == 5);
    CHECK(records.commands[0] == "89226557_2014/3.8450.21830");
    CHECK(records.commands[4] == "ZIDuver64.exe uninstall_icon");

    const std::string full = Field("x.lnk", 64) + Field("n", 128) + std::string(128, 'c');
    CHECK(ParseUninstallData(full, records) && records.commands == std::vector<std::string>{std::string(128, 'c')});
}

TEST(DataFilesOutOfTheLayoutAreRefused) {
    const std::string own = BuildUninstallData(installManifest);
    struct Case { int line; std::string bytes; bool accepted; };
    const Case cases[] = {
        {__LINE__, own.substr(0, 192), true},             // names only, no command records
        {__LINE__, own.substr(0, 191), false},            // cut inside the product name
        {__LINE__, own + "x", false},                     // a partial record
        {__LINE__, own.substr(0, 192 + 127), false},
        {__LINE__, "", false},
        {__LINE__, Field("", 64) + own.substr(64), false},   // no shortcut file name
        {__LINE__, own.substr(0, 64) + Field("", 128) + own.substr(192), false},  // no product name
    };
    for (const Case& c : cases) {
        UninstallRecords records;
        CHECK_AT(c.line, ParseUninstallData(c.bytes, records) == c.accepted);
    }
}
