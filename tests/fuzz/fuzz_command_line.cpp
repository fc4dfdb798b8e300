// Fuzzes the entry point's reading of its command line: splitting, the form
// choice, the integer arguments and the folder's "?" rule.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "manifest/install_manifest.h"

// Turns the raw bytes into UTF-16 text cut at its first NUL, splits that once, then feeds the
// words to the form choice under both silent settings and to the per-word readers. Results are
// discarded, so only a crash or sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) memcpy(&text[0], data, text.size() * 2);
    text = text.substr(0, text.find(u'\0'));
    const auto arguments = SplitCommandLine(text.c_str());
    for (bool force : {false, true}) {
        const RunForm form = SelectRunForm(arguments, force);
        if (form != RunForm::F && form != RunForm::D) {
            ShouldLaunchClient(form, arguments, true);
            WorkerParamOf(form, arguments);
        }
    }
    for (const auto& argument : arguments) {
        ReadWideInteger(argument);
        IsSilentSwitch(argument);
        char folder[kPathSize] = {};
        // Stopping one short of kPathSize keeps the zero-filled buffer's last byte as terminator.
        for (size_t k = 0; k < argument.size() && k + 1 < kPathSize; ++k) folder[k] = static_cast<char>(argument[k]);
        ReplaceQuestionMarks(folder);
    }
    JoinArgumentsForTrace(arguments);
    return 0;
}
