#include "engine/child_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/extra_software.h"
#include "tests/check.h"

TEST(BuildsTheIconAnimationCommandForEachBitness) {
    char out[kIconAnimationCommandSize];
    CHECK(BuildIconAnimationCommand(out, sizeof out, "C:\\Program Files (x86)\\kelvor", true, "\xBF\xAD\xCE\xD6"));
    CHECK(strcmp(out, "\"C:\\Program Files (x86)\\kelvor\\ZIDuver64.exe\" -install_kelvor_icon_animation "
                      "\xBF\xAD\xCE\xD6") == 0);
    CHECK(BuildIconAnimationCommand(out, sizeof out, "D:", false, "k"));
    CHECK(strcmp(out, "\"D:\\ZIDuver.exe\" -install_kelvor_icon_animation k") == 0);
    // 乗 (81 5C) ends the folder: its second byte is no separator, so one is still added.
    CHECK(BuildIconAnimationCommand(out, sizeof out, "C:\\\x81\x5C", false, "k"));
    CHECK(strcmp(out, "\"C:\\\x81\x5C\\ZIDuver.exe\" -install_kelvor_icon_animation k") == 0);
}

TEST(RefusesCommandsThatDoNotFitTheirBuffer) {
    // The quoted command, blank and terminator: 1 + path + 2 + arguments + 1 bytes.
    char out[kNarrowCommandSize];
    const std::string path(1000, 'p');
    const std::string fits(kNarrowCommandSize - 1 - 1000 - 3, 'a');
    CHECK(BuildQuotedCommand(out, sizeof out, path.c_str(), fits.c_str()) && strlen(out) == kNarrowCommandSize - 1);
    CHECK(!BuildQuotedCommand(out, sizeof out, path.c_str(), (fits + "a").c_str()) && out[0] == '\0');

    // Quotes, "\", "ZIDuver64.exe", two blanks, the 30-byte switch, 凯沃 and the terminator: 53 bytes.
    const std::string folder(kIconAnimationCommandSize - 53, 'f');
    char icon[kIconAnimationCommandSize];
    CHECK(BuildIconAnimationCommand(icon, sizeof icon, folder.c_str(), true, "\xBF\xAD\xCE\xD6"));
    CHECK(!BuildIconAnimationCommand(icon, sizeof icon, (folder + "f").c_str(), true, "\xBF\xAD\xCE\xD6"));
    CHECK(icon[0] == '\0');
}

namespace {

struct Recorder {
    std::vector<std::string> calls;
    ExtraSoftwareActions Actions() {
        return {[this](const char* command) { calls.push_back(std::string("run ") + command); },
                [this](const char* event) { calls.push_back(std::string("report ") + event); }};
    }
};

BuildOptions Offers(int shown, std::initializer_list<int> enabled) {
    BuildOptions options = {};
    options.extraSoftwareShown = shown;
    int i = 0;
    for (int e : enabled) {
        options.extraSoftwareEnabled[i] = e;
        snprintf(options.extraSoftwareCommands[i], sizeof options.extraSoftwareCommands[i], "offer%d.exe /q", i);
        snprintf(options.extraSoftwareStatsTags[i], sizeof options.extraSoftwareStatsTags[i], "tag%d", i);
        ++i;
    }
    return options;
}

}  // namespace

TEST(RunsAcceptedOffersAndReportsDeclinedOnes) {
    struct Case { int line; BuildOptions options; std::vector<std::string> calls; };
    const Case cases[] = {
        {__LINE__, BuildOptions{}, {}},  // this build: nothing shown, nothing run
        {__LINE__, Offers(2, {0, 1, 0, 0, 0}),
         {"report tag0 canceladdsoftware", "run \"C:\\k\\offer1.exe\" /q"}},
        {__LINE__, Offers(0, {1, 0, 1, 0, 0}), {"run \"C:\\k\\offer0.exe\" /q"}},  // stops at the first not shown
        {__LINE__, Offers(1, {0, 0, 0, 0, 1}), {"report tag0 canceladdsoftware"}},
        {__LINE__, Offers(5, {0, 0, 0, 0, 1}),
         {"report tag0 canceladdsoftware", "report tag1 canceladdsoftware", "report tag2 canceladdsoftware",
          "report tag3 canceladdsoftware", "run \"C:\\k\\offer4.exe\" /q"}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        RunExtraSoftwareWith(c.options, "C:\\k", recorder.Actions());
        CHECK_AT(c.line, recorder.calls == c.calls);
    }
}

TEST(ExtraSoftwareFieldsAreReadWithinTheirBounds) {
    // Fields filled to the last byte, without a terminator: the command cannot
    // fit the narrow buffer with the folder and is skipped; the tag is read to
    // its end and no further.
    BuildOptions options = Offers(2, {1, 0});
    memset(options.extraSoftwareCommands[0], 'c', sizeof options.extraSoftwareCommands[0]);
    memset(options.extraSoftwareStatsTags[1], 't', sizeof options.extraSoftwareStatsTags[1]);
    const std::string folder(250, 'f');
    Recorder recorder;
    RunExtraSoftwareWith(options, folder.c_str(), recorder.Actions());
    CHECK(recorder.calls == std::vector<std::string>{"report " + std::string(1000, 't') + " canceladdsoftware"});
}
