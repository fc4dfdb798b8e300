#include <cstring>
#include <string>

#include "engine/install_folder_rules.h"
#include "tests/check.h"
#include "wizard/custom_page_rules.h"

namespace {

// Narrow literals are code page 936 (the build's execution character set):
// "亅" is 0x81 0x7C, a "|" as its second byte; "乗" is 0x81 0x5C, a "\".
constexpr InstallWay kButton = InstallWay::Button;
constexpr InstallWay kEnter = InstallWay::EnterKey;
constexpr TextConversion kExact = TextConversion::Exact;

// Byte by byte: enough for the rule's ASCII roots and system folder.
std::u16string Widened(const char* text) {
    std::u16string wide;
    for (const char* p = text; *p; ++p) wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return wide;
}

// Records what the check asked, in order, and answers from the row.
struct World {
    bool exists = false;
    bool overwrite = true;
    const char* installDir = nullptr;  // the folder as the check stored it
    bool chainMade = true;
    float freeMB = 100.0f;
    std::string asked;

    FolderCheckSeams Seams() {
        return {[this] { asked += "exists "; return exists; },
                [this] { asked += "ask "; return overwrite; },
                [this] {
                    asked += "protected ";
                    return IsProtectedFolder(Widened(installDir), {{}, {u"C:\\Windows"}, {}, {}});
                },
                [this] { asked += "chain "; return chainMade; },
                [this] { asked += "free "; return freeMB; }};
    }
};

struct InstallDir {
    InstallDir() { std::strcpy(bytes, "C:\\stored\\before"); }
    char bytes[kPathSize];
};

std::u16string MessageOf(InstallWay way, FolderRefusal refusal) {
    const char16_t* text = RefusalMessage(way, refusal);
    return text ? text : u"";
}

}  // namespace

TEST(BothWaysCheckInTheirOwnOrderAndStoreTheConvertedFolder) {
    struct Case {
        int line;
        InstallWay way;
        const char* text;
        TextConversion conversion;
        bool exists, overwrite, chainMade;
        float freeMB;
        FolderRefusal refusal;
        const char* stored;
        const char* asked;
    };
    using R = FolderRefusal;
    // The longest folder the install takes leaves room for "\" and the longest entry.
    const std::string longest = "D:\\" + std::string(220, 'x');  // 223 bytes
    const std::string tooLong = longest + "x";
    const Case cases[] = {
        // A folder the install would refuse for its length is refused here, before anything is made.
        {__LINE__, kButton, longest.c_str(), kExact, false, true, true, 100, R::None, longest.c_str(),
         "exists protected chain free "},
        {__LINE__, kButton, tooLong.c_str(), kExact, false, true, true, 100, R::NoFolder, tooLong.c_str(), "exists "},
        {__LINE__, kEnter, tooLong.c_str(), kExact, false, true, true, 100, R::NoFolder, tooLong.c_str(), "exists "},
        // C:\ loses its "\" to the install button and so has no drive form; the Enter key keeps it.
        {__LINE__, kButton, "C:\\", kExact, true, true, true, 100, R::NoFolder, "C:", "exists ask "},
        {__LINE__, kEnter, "C:\\", kExact, true, true, true, 100, R::NoFolder, "C:\\", "exists ask protected "},
        // A drive root or the Windows folder, or a folder inside it, is refused before any folder is made.
        {__LINE__, kEnter, "D:\\", kExact, false, true, true, 100, R::NoFolder, "D:\\", "exists protected "},
        {__LINE__, kEnter, "c:\\windows\\", kExact, true, true, true, 100, R::NoFolder, "c:\\windows",
         "exists ask protected "},
        {__LINE__, kButton, "C:\\Windows\\", kExact, true, true, true, 100, R::NoFolder, "C:\\Windows",
         "exists ask protected "},
        {__LINE__, kButton, "C:\\Windows\\kelvor", kExact, false, true, true, 100, R::NoFolder, "C:\\Windows\\kelvor",
         "exists protected "},
        {__LINE__, kButton, "D:\\Games\\kelvor\\", kExact, false, true, true, 100, R::None, "D:\\Games\\kelvor",
         "exists protected chain free "},
        {__LINE__, kEnter, "D:\\Games\\kelvor\\", kExact, false, true, true, 100, R::None, "D:\\Games\\kelvor",
         "exists protected chain free "},
        // The install button refuses the characters before it makes anything; the Enter key after the chain.
        {__LINE__, kButton, "D:\\Games\\a*b", kExact, false, true, true, 100, R::IllegalCharacter, "D:\\Games\\a*b",
         "exists "},
        {__LINE__, kEnter, "D:\\Games\\a*b", kExact, false, true, true, 100, R::IllegalCharacter, "D:\\Games\\a*b",
         "exists protected chain "},
        {__LINE__, kButton, "D:\\a:b", kExact, false, true, true, 100, R::IllegalCharacter, "D:\\a:b", "exists "},
        {__LINE__, kButton, "D:\\\"x\"", kExact, false, true, true, 100, R::IllegalCharacter, "D:\\\"x\"", "exists "},
        // An existing folder is asked about first, by both ways; the second answer stops there.
        {__LINE__, kButton, "D:\\Games\\a*b", kExact, true, false, true, 100, R::Declined, "D:\\Games\\a*b",
         "exists ask "},
        {__LINE__, kEnter, "Q", kExact, true, false, true, 100, R::Declined, "Q", "exists ask "},
        {__LINE__, kButton, "D:\\old", kExact, true, true, true, 100, R::None, "D:\\old", "exists ask protected chain free "},
        // Exactly 22 MiB is enough; a little less is not.
        {__LINE__, kButton, "D:\\k", kExact, false, true, true, 22.0f, R::None, "D:\\k", "exists protected chain free "},
        {__LINE__, kEnter, "D:\\k", kExact, false, true, true, 22.0f, R::None, "D:\\k", "exists protected chain free "},
        {__LINE__, kButton, "D:\\k", kExact, false, true, true, 21.99f, R::DiskFull, "D:\\k", "exists protected chain free "},
        {__LINE__, kEnter, "D:\\k", kExact, false, true, true, 0.0f, R::DiskFull, "D:\\k", "exists protected chain free "},
        // A folder chain that cannot be made, no drive form, an empty text.
        {__LINE__, kButton, "Q:\\k", kExact, false, true, false, 100, R::NoFolder, "Q:\\k", "exists protected chain "},
        {__LINE__, kEnter, "Q:\\k", kExact, false, true, false, 100, R::NoFolder, "Q:\\k", "exists protected chain "},
        {__LINE__, kButton, "\\\\server\\share", kExact, false, true, true, 100, R::NoFolder, "\\\\server\\share",
         "exists "},
        {__LINE__, kButton, "", kExact, false, true, true, 100, R::NoFolder, "", "exists "},
        {__LINE__, kEnter, "", kExact, false, true, true, 100, R::NoFolder, "", "exists "},
        // A "|" or "\" that is the second byte of a character belongs to the name.
        {__LINE__, kButton, "D:\\游戏\\亅", kExact, false, true, true, 100, R::None, "D:\\游戏\\亅",
         "exists protected chain free "},
        {__LINE__, kEnter, "D:\\游戏\\亅", kExact, false, true, true, 100, R::None, "D:\\游戏\\亅",
         "exists protected chain free "},
        {__LINE__, kEnter, "D:\\乗", kExact, false, true, true, 100, R::None, "D:\\乗", "exists protected chain free "},
        {__LINE__, kButton, "D:\\乗", kExact, false, true, true, 100, R::None, "D:\\乗", "exists protected chain free "},
        {__LINE__, kEnter, "D:\\乗\\", kExact, false, true, true, 100, R::None, "D:\\乗", "exists protected chain free "},
        // No exact form: refused before anything is asked or made; installDir keeps what it held.
        {__LINE__, kButton, "", TextConversion::TooLong, true, true, true, 100, R::NoFolder, "C:\\stored\\before", ""},
        {__LINE__, kEnter, "", TextConversion::TooLong, true, true, true, 100, R::NoFolder, "C:\\stored\\before", ""},
        {__LINE__, kButton, "", TextConversion::Unrepresentable, true, true, true, 100, R::IllegalCharacter,
         "C:\\stored\\before", ""},
        {__LINE__, kEnter, "", TextConversion::Unrepresentable, true, true, true, 100, R::IllegalCharacter,
         "C:\\stored\\before", ""},
    };
    for (const Case& c : cases) {
        World world;
        world.exists = c.exists;
        world.overwrite = c.overwrite;
        world.chainMade = c.chainMade;
        world.freeMB = c.freeMB;
        InstallDir installDir;
        world.installDir = installDir.bytes;
        const FolderRefusal refusal = CheckCustomFolder(c.way, c.text, c.conversion, installDir.bytes, world.Seams());
        CHECK_AT(c.line, refusal == c.refusal);
        CHECK_AT(c.line, std::string(installDir.bytes) == c.stored);
        CHECK_AT(c.line, world.asked == c.asked);
    }
}

TEST(EachWaySpeaksItsOwnTexts) {
    using R = FolderRefusal;
    CHECK(MessageOf(kButton, R::IllegalCharacter) ==
          u"安装路径存在非法字符串\n路径名称中不能包含以下字符\n/ : * ? \" < > |");
    CHECK(MessageOf(kEnter, R::IllegalCharacter) ==
          u"安装路径存在非法字符串\n路径名称中不能包含一下字符\n/ : * ? \" < > |");
    CHECK(MessageOf(kButton, R::NoFolder) == u"安装路径不存在\n请重新设置安装路径");
    CHECK(MessageOf(kEnter, R::NoFolder) == u"安装路径不存在\n请重新设置安装路径");
    CHECK(MessageOf(kButton, R::DiskFull) == u"磁盘空间不够\n请选择其它安装路径\n确保磁盘有42M的空间");
    CHECK(MessageOf(kEnter, R::DiskFull) == u"磁盘空间不够\n请选择其它安装路径\n确保磁盘有22M的空间");
    CHECK(MessageOf(kButton, R::Declined).empty() && MessageOf(kEnter, R::None).empty());
    CHECK(std::u16string(kOverwriteQuestion) == u"文件夹已经存在\n是否覆盖原有内容");
}

TEST(TrailingSeparatorRulesOfTheTwoWays) {
    struct Case { int line; InstallWay way; const char* folder; const char* result; };
    const Case cases[] = {
        {__LINE__, kButton, "\\", ""},
        {__LINE__, kButton, "C:\\", "C:"},
        {__LINE__, kButton, "D:\\游戏\\", "D:\\游戏\\"},  // the byte before is a character's second byte
        {__LINE__, kButton, "D:\\乗", "D:\\乗"},
        {__LINE__, kButton, "D:\\a\\\\", "D:\\a\\"},  // one at a time
        {__LINE__, kEnter, "\\", "\\"},
        {__LINE__, kEnter, "C:\\", "C:\\"},
        {__LINE__, kEnter, "C:\\a\\", "C:\\a"},
        {__LINE__, kEnter, "D:\\游戏\\", "D:\\游戏"},
        {__LINE__, kEnter, "D:\\乗", "D:\\乗"},
        {__LINE__, kEnter, "", ""},
    };
    for (const Case& c : cases) {
        char folder[kPathSize] = {};
        std::strcpy(folder, c.folder);
        DropTrailingSeparator(c.way, folder);
        CHECK_AT(c.line, std::string(folder) == c.result);
    }
}

TEST(IllegalCharactersCountFromTheFourthByteAndOnlyAsSingleBytes) {
    struct Case { int line; const char* folder; bool illegal; };
    const Case cases[] = {
        {__LINE__, "D:\\a/b", true},   {__LINE__, "D:\\a?b", true},   {__LINE__, "D:\\a<b>", true},
        {__LINE__, "D:\\a|b", true},   {__LINE__, "D:\\亅|", true},   {__LINE__, "D:\\亅", false},
        {__LINE__, "D:\\游戏\\凯沃", false}, {__LINE__, "D:/", false},  // the first three bytes are not looked at
        {__LINE__, "D:\\", false},     {__LINE__, "D:\\a b", false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, HasIllegalCharacter(c.folder) == c.illegal);
}

TEST(BrowsedFolderGetsTheFolderNameAndNeverCutsOne) {
    const std::string longFolder = "D:\\" + std::string(248, 'x');  // 251 bytes
    const std::string fitting = "D:\\" + std::string(249, 'x');     // + "\kelvor" and the terminator: 260
    struct Case {
        int line;
        std::string picked;
        TextConversion conversion;
        const char* folderName;
        TextConversion result;
        std::string stored;
    };
    const Case cases[] = {
        {__LINE__, "D:\\Games", kExact, "kelvor", kExact, "D:\\Games\\kelvor"},
        {__LINE__, "D:\\", kExact, "kelvor", kExact, "D:\\kelvor"},
        {__LINE__, "D:\\Games", kExact, "", kExact, "D:\\Games\\kelvor"},
        {__LINE__, "D:\\Games", kExact, nullptr, kExact, "D:\\Games\\kelvor"},
        {__LINE__, "D:\\游戏", kExact, "凯沃", kExact, "D:\\游戏\\凯沃"},
        {__LINE__, "D:\\乗", kExact, "kelvor", kExact, "D:\\乗\\kelvor"},  // its "\" byte is no separator
        {__LINE__, fitting, kExact, "kelvor", kExact, fitting + "\\kelvor"},
        {__LINE__, fitting + "x", kExact, "kelvor", TextConversion::TooLong, "C:\\stored\\before"},
        {__LINE__, longFolder + "\\", kExact, "kelvor", kExact, longFolder + "\\kelvor"},
        {__LINE__, "", TextConversion::TooLong, "kelvor", TextConversion::TooLong, "C:\\stored\\before"},
        {__LINE__, "", TextConversion::Unrepresentable, "kelvor", TextConversion::Unrepresentable,
         "C:\\stored\\before"},
    };
    for (const Case& c : cases) {
        InstallDir installDir;
        CHECK_AT(c.line, ComposeBrowsedFolder(c.picked.c_str(), c.conversion, c.folderName, installDir.bytes) == c.result);
        CHECK_AT(c.line, std::string(installDir.bytes) == c.stored);
    }
}

TEST(OffersRunFromTheFirstSlotToTheFirstGapAndTheirAnswersAreStored) {
    BuildOptions options = {};
    CHECK(CountOffers(options) == 0);
    options.extraSoftwareEnabled[0] = 1;
    options.extraSoftwareEnabled[1] = 1;
    options.extraSoftwareEnabled[3] = 1;  // behind the gap: never offered
    CHECK(CountOffers(options) == 2);
    CHECK(OfferRect(0).top == 265 && OfferRect(0).bottom == 283 && OfferRect(0).left == 105 &&
          OfferRect(0).right == 340);
    CHECK(OfferRect(1).top == 290 && OfferRect(4).bottom == 383);

    InstallManifest manifest = {};
    manifest.createShortcuts = true;
    StoreCustomChoices({false, true, {true, false, false, false, false}}, manifest, options);
    CHECK(!manifest.createShortcuts && manifest.autoRunEnabled);
    CHECK(options.extraSoftwareEnabled[0] == 1 && options.extraSoftwareEnabled[1] == 0);
    CHECK(options.extraSoftwareEnabled[3] == 1);  // not offered, not touched
    for (int i = 0; i < kExtraSoftwareSlots; ++i) options.extraSoftwareEnabled[i] = 7;
    StoreCustomChoices({true, false, {true, true, true, true, true}}, manifest, options);
    CHECK(manifest.createShortcuts && !manifest.autoRunEnabled);
    for (int i = 0; i < kExtraSoftwareSlots; ++i) CHECK(options.extraSoftwareEnabled[i] == 1);
}

TEST(ClicksAndFadesOfThePage) {
    struct Click { int line; uintptr_t wParam; intptr_t lParam; CustomClick click; };
    const Click clicks[] = {
        {__LINE__, 0, 2001, CustomClick::Minimise}, {__LINE__, 0, 2002, CustomClick::Quit},
        {__LINE__, 0, 2007, CustomClick::Browse},   {__LINE__, 0, 2008, CustomClick::Install},
        {__LINE__, 0, 2011, CustomClick::Back},     {__LINE__, 1, 2008, CustomClick::None},
        {__LINE__, 0, 2009, CustomClick::None},     {__LINE__, 0, 2010, CustomClick::None},
        {__LINE__, 0, 4000, CustomClick::None},     {__LINE__, 0, 2003, CustomClick::None},
    };
    for (const Click& c : clicks) CHECK_AT(c.line, CustomClickOf(c.wParam, c.lParam) == c.click);

    struct Fade { int line; unsigned timerId; int firstAlpha; CustomFadeEnd end; };
    const Fade fades[] = {
        {__LINE__, 2012, 0, CustomFadeEnd::None},
        {__LINE__, 2013, 255, CustomFadeEnd::Hide},
        {__LINE__, 2014, 255, CustomFadeEnd::EndProcess},
        {__LINE__, 2011, 255, CustomFadeEnd::EndModal},
    };
    for (const Fade& f : fades) {
        const CustomFade* fade = CustomFadeOf(f.timerId);
        CHECK_AT(f.line, fade && fade->end == f.end && FadeAlpha(fade->sequence, 0) == f.firstAlpha);
        CHECK_AT(f.line, fade && FadeAlpha(fade->sequence, 17) == 255 - f.firstAlpha);
    }
    CHECK(CustomFadeOf(100000) == nullptr && CustomFadeOf(1) == nullptr);
}

TEST(ThePayloadRoomMessageNamesTheWholeMiBTheInstallNeeds) {
    struct Case { int line; uint64_t bytes; const char16_t* size; };
    const Case cases[] = {
        {__LINE__, 1, u"1"},
        {__LINE__, 1024 * 1024, u"1"},
        {__LINE__, 1024 * 1024 + 1, u"2"},                    // rounded up: never less than it needs
        {__LINE__, 400ull * 1024 * 1024 + 65536, u"401"},
        {__LINE__, 5ull << 32, u"20480"},                      // beyond 4 GiB
    };
    for (const Case& c : cases) {
        CHECK_AT(c.line, PayloadRoomMessage(c.bytes) ==
                             std::u16string(u"磁盘空间不够\n请选择其它安装路径\n确保磁盘有") + c.size + u"M的空间");
    }
}
