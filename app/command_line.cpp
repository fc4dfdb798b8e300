#include "command_line.h"

#include <climits>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Argument 0: quotes toggle grouping and are dropped; no backslash escapes.
const char16_t* ReadProgramName(const char16_t* p, std::u16string& out) {
    bool inQuotes = false;
    for (; *p; ++p) {
        if (*p == u'"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && IsBlank(*p)) break;
        out.push_back(*p);
    }
    return p;
}

const char16_t* ReadArgument(const char16_t* p, std::u16string& out) {
    bool inQuotes = false;
    for (;;) {
        size_t backslashes = 0;
        while (*p == u'\\') {
            ++p;
            ++backslashes;
        }
        bool copy = true;
        if (*p == u'"') {
            if (backslashes % 2 == 0) {
                if (inQuotes && p[1] == u'"') {
                    ++p;  // "" inside quotes: one literal quote
                } else {
                    copy = false;
                    inQuotes = !inQuotes;
                }
            }
            backslashes /= 2;
        }
        out.append(backslashes, u'\\');
        if (*p == 0 || (!inQuotes && IsBlank(*p))) return p;
        if (copy) out.push_back(*p);
        ++p;
    }
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(const char16_t* commandLine) {
    std::vector<std::u16string> arguments;
    const char16_t* p = commandLine ? commandLine : u"";
    arguments.emplace_back();
    p = ReadProgramName(p, arguments.back());
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (*p == 0) break;
        arguments.emplace_back();
        p = ReadArgument(p, arguments.back());
    }
    return arguments;
}

bool IsSilentSwitch(const std::u16string& argument) {
    auto equalsIgnoringCase = [&](const char* word) {
        size_t i = 0;
        for (; word[i]; ++i) {
            if (i >= argument.size()) return false;
            char16_t c = argument[i];
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != static_cast<char16_t>(word[i])) return false;
        }
        return i == argument.size();
    };
    return equalsIgnoringCase("/verysilent") || equalsIgnoringCase("/s");
}

int32_t ReadWideInteger(const std::u16string& text) {
    size_t i = 0;
    // The runtime skips every blank its wide-character test knows.
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > int64_t{INT_MAX} + 1) value = int64_t{INT_MAX} + 1;  // saturated
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

RunForm SelectRunForm(const std::vector<std::u16string>& arguments, bool forceSilentInstall) {
    const size_t n = arguments.size();
    const bool silent = n >= 2 && IsSilentSwitch(arguments[1]);
    if (n == 6 && silent) return RunForm::A;
    if (n == 5 && silent) return RunForm::B;
    if (n == 4 && silent) return RunForm::C;
    if (forceSilentInstall) return RunForm::D;
    if (silent) return RunForm::E;
    return RunForm::F;
}

void ReplaceQuestionMarks(char* folder) {
    for (; *folder; ++folder) {
        if (*folder == '?') *folder = ' ';
    }
}

std::u16string JoinArgumentsForTrace(const std::vector<std::u16string>& arguments) {
    std::u16string line;
    for (const std::u16string& argument : arguments) {
        line += argument;
        line += u' ';
    }
    return line;
}

bool ShouldLaunchClient(RunForm form, const std::vector<std::u16string>& arguments, bool launchAfterInstall) {
    if (form == RunForm::A || form == RunForm::B) return ReadWideInteger(arguments[4]) == 1;
    return launchAfterInstall;
}

int32_t WorkerParamOf(RunForm form, const std::vector<std::u16string>& arguments) {
    return form == RunForm::A ? ReadWideInteger(arguments[5]) : 1;
}
