#pragma once
// The portable rules of the entry point: splitting the command line, the silent
// switch, the run forms and the reading of their arguments. UTF-16 text is
// char16_t here so that the rules build and run off Windows too.

#include <cstdint>
#include <string>
#include <vector>

// Splits a whole command line (program path first) by the Windows C runtime's
// rules: argument 0 ends at the first blank outside quotes and takes no escapes;
// later arguments group words in quotes, 2n backslashes before a quote give n
// backslashes and toggle quoting, 2n+1 give n backslashes and a literal quote,
// and "" inside quotes gives a literal quote.
std::vector<std::u16string> SplitCommandLine(const char16_t* commandLine);

// "/verysilent" or "/s", in any letter case.
bool IsSilentSwitch(const std::u16string& argument);

// Reads a decimal integer as the runtime's wide-text-to-integer conversion does:
// leading blanks and one sign accepted, reading stops at the first non-digit,
// no digits give 0, values beyond 32 bits saturate.
int32_t ReadWideInteger(const std::u16string& text);

enum class RunForm { A, B, C, D, E, F };

// The six forms, tested in order; argumentCount includes argument 0.
RunForm SelectRunForm(const std::vector<std::u16string>& arguments, bool forceSilentInstall);

// Every "?" becomes a space, so that a caller can pass a folder with blanks as one word.
void ReplaceQuestionMarks(char* folder);

// Each argument followed by one space: the line written to the debugger output.
std::u16string JoinArgumentsForTrace(const std::vector<std::u16string>& arguments);

// Whether the client is started after a command-line install of this form:
// forms A and B when argument 4 reads as 1, the others when the manifest asks.
bool ShouldLaunchClient(RunForm form, const std::vector<std::u16string>& arguments, bool launchAfterInstall);

// The worker parameter of a command-line form: argument 5 for form A, else 1.
int32_t WorkerParamOf(RunForm form, const std::vector<std::u16string>& arguments);
