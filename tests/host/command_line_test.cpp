/*
 * Checks command-line handling from the raw string to the values that steer a run. Splitting comes
 * first, because the form choice, the launch flag and the worker parameter all depend on a word's
 * position in the split list. Most tests are tables of literal inputs and expected results, so a
 * new rule usually needs just one more row.
 */
#include "app/command_line.h"

#include <cstring>

#include "tests/check.h"

namespace {

// Lets a row list its words as literals and still compare with == against the splitter's result.
std::vector<std::u16string> Args(std::initializer_list<const char16_t*> words) {
    return std::vector<std::u16string>(words.begin(), words.end());
}

}  // namespace

// Backslashes are special only before a quote: a pair gives one backslash, and an odd one left
// over makes the quote literal. Three and a quote, as in a\\\"b, thus give a\"b. In "C:\kelvor\"
// next the quote is escaped, so quoting stays open and swallows the next word. A doubled quote
// inside quotes gives one quote and quoting goes on.
TEST(SplitsLikeTheCRuntime) {
    struct Case { int line; const char16_t* commandLine; std::vector<std::u16string> expected; };
    const Case cases[] = {
        {__LINE__, u"setup.exe", Args({u"setup.exe"})},
        {__LINE__, u"", Args({u""})},
        {__LINE__, u"\"C:\\Program Files\\setup.exe\" /s", Args({u"C:\\Program Files\\setup.exe", u"/s"})},
        // argument 0 takes no escapes: its backslash stays before the quote
        {__LINE__, u"\"C:\\dir\\\"x a", Args({u"C:\\dir\\x", u"a"})},
        {__LINE__, u"a.exe  /verysilent\tx   \"C:\\Program Files\\kelvor\"",
         Args({u"a.exe", u"/verysilent", u"x", u"C:\\Program Files\\kelvor"})},
        {__LINE__, u"a.exe C:\\kelvor\\ next", Args({u"a.exe", u"C:\\kelvor\\", u"next"})},
        {__LINE__, u"a.exe \"C:\\kelvor\\\\\" next", Args({u"a.exe", u"C:\\kelvor\\", u"next"})},
        {__LINE__, u"a.exe \"C:\\kelvor\\\" next", Args({u"a.exe", u"C:\\kelvor\" next"})},
        {__LINE__, u"a.exe a\\\\\\\"b", Args({u"a.exe", u"a\\\"b"})},
        {__LINE__, u"a.exe \"a\"\"b\" c", Args({u"a.exe", u"a\"b", u"c"})},
        {__LINE__, u"a.exe \"\" x", Args({u"a.exe", u"", u"x"})},
        {__LINE__, u"a.exe ab\"c d\"e", Args({u"a.exe", u"abc de"})},
        {__LINE__, u"a.exe x   ", Args({u"a.exe", u"x"})},
    };
    for (const Case& c : cases) CHECK_AT(c.line, SplitCommandLine(c.commandLine) == c.expected);
}

// The whole word must match, in either case: a trailing blank, a longer word or a dash instead of
// the slash makes it an ordinary argument.
TEST(RecognisesOnlyTheTwoSilentSwitches) {
    struct Case { int line; const char16_t* word; bool silent; };
    const Case cases[] = {
        {__LINE__, u"/verysilent", true}, {__LINE__, u"/VerySilent", true}, {__LINE__, u"/S", true},
        {__LINE__, u"/s", true},          {__LINE__, u"-s", false},         {__LINE__, u"/silent", false},
        {__LINE__, u"/s ", false},        {__LINE__, u"/verysilentx", false}, {__LINE__, u"", false},
    };
    for (const Case& c : cases) CHECK_AT(c.line, IsSilentSwitch(c.word) == c.silent);
}

// Leading blanks and tabs are skipped, one sign is taken, and reading stops at the first
// non-digit. No digits give 0, and values out of range clamp to the 32-bit limits.
TEST(ReadsIntegersLikeTheRuntime) {
    struct Case { int line; const char16_t* text; int32_t value; };
    const Case cases[] = {
        {__LINE__, u"1", 1},           {__LINE__, u"01", 1},           {__LINE__, u"+1", 1},
        {__LINE__, u"  \t1", 1},       {__LINE__, u"-7", -7},          {__LINE__, u"12abc", 12},
        {__LINE__, u"abc", 0},         {__LINE__, u"", 0},             {__LINE__, u"+", 0},
        {__LINE__, u"--1", 0},         {__LINE__, u"1 2", 1},          {__LINE__, u"99999999999", 2147483647},
        {__LINE__, u"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) CHECK_AT(c.line, ReadWideInteger(c.text) == c.value);
}

// With a silent switch as word 1, exactly six, five or four words give A, B or C. Any other count,
// even seven, falls through to E unless silence is forced.
TEST(SelectsTheFormsInTheirOrder) {
    struct Case { int line; std::vector<std::u16string> arguments; bool forceSilent; RunForm form; };
    const Case cases[] = {
        {__LINE__, Args({u"i.exe", u"/s", u"x", u"C:\\k", u"1", u"0"}), false, RunForm::A},
        {__LINE__, Args({u"i.exe", u"/S", u"x", u"C:\\k", u"1"}), false, RunForm::B},
        {__LINE__, Args({u"i.exe", u"/verysilent", u"x", u"C:\\k"}), false, RunForm::C},
        {__LINE__, Args({u"i.exe", u"/s", u"x", u"C:\\k"}), true, RunForm::C},  // a folder form wins over D
        {__LINE__, Args({u"i.exe"}), true, RunForm::D},
        {__LINE__, Args({u"i.exe", u"-s", u"x", u"C:\\k"}), true, RunForm::D},
        {__LINE__, Args({u"i.exe", u"/s"}), false, RunForm::E},
        {__LINE__, Args({u"i.exe", u"/s", u"x"}), false, RunForm::E},
        {__LINE__, Args({u"i.exe", u"/s", u"1", u"2", u"3", u"4", u"5"}), false, RunForm::E},
        {__LINE__, Args({u"i.exe"}), false, RunForm::F},
        {__LINE__, Args({u"i.exe", u"-s", u"x", u"C:\\k"}), false, RunForm::F},
        {__LINE__, Args({u"i.exe", u"x", u"/s", u"C:\\k"}), false, RunForm::F},  // the switch counts only first
    };
    for (const Case& c : cases) CHECK_AT(c.line, SelectRunForm(c.arguments, c.forceSilent) == c.form);
}

TEST(ReadsTheLaunchFlagAndWorkerParameterOnlyWhereTheFormHasThem) {
    // The flag is word 4 and the worker parameter word 5. "01" reads as 1, so the client launches
    // although the manifest value passed here is false.
    const auto formA = Args({u"i.exe", u"/s", u"x", u"C:\\k", u"01", u"0"});
    CHECK(ShouldLaunchClient(RunForm::A, formA, false));
    CHECK(WorkerParamOf(RunForm::A, formA) == 0);
    CHECK(WorkerParamOf(RunForm::A, Args({u"i.exe", u"/s", u"x", u"C:\\k", u"1", u"word"})) == 0);
    CHECK(WorkerParamOf(RunForm::A, Args({u"i.exe", u"/s", u"x", u"C:\\k", u"1", u"5"})) == 5);

    struct Case { int line; const char16_t* flag; bool launch; };
    const Case flags[] = {{__LINE__, u"1", true},  {__LINE__, u"+1", true}, {__LINE__, u"2", false},
                          {__LINE__, u"yes", false}, {__LINE__, u"", false}};
    // The manifest value is true throughout, so the rows expecting false prove that the argument
    // overrides it.
    for (const Case& c : flags) {
        CHECK_AT(c.line, ShouldLaunchClient(RunForm::B, Args({u"i.exe", u"/s", u"x", u"C:\\k", c.flag}), true) ==
                             c.launch);
    }
    // Forms without a launch flag follow the manifest; every form but A passes 1.
    const auto formC = Args({u"i.exe", u"/s", u"x", u"C:\\k"});
    CHECK(ShouldLaunchClient(RunForm::C, formC, true));
    CHECK(!ShouldLaunchClient(RunForm::E, Args({u"i.exe", u"/s"}), false));
    CHECK(WorkerParamOf(RunForm::C, formC) == 1);
}

// Replacement is one for one and in place, so the length never changes and two marks leave two
// blanks.
TEST(TurnsQuestionMarksIntoBlanks) {
    char folder[260] = "C:\\Program?Files\\my??kelvor";
    ReplaceQuestionMarks(folder);
    CHECK(strcmp(folder, "C:\\Program Files\\my  kelvor") == 0);
}

// No quotes are added, so "a b" looks like two words in the result, which therefore cannot be
// split back reliably.
TEST(JoinsArgumentsForTheDebuggerEachFollowedByABlank) {
    CHECK(JoinArgumentsForTrace(Args({u"i.exe", u"/s", u"a b"})) == u"i.exe /s a b ");
    CHECK(JoinArgumentsForTrace({}).empty());
}
