#include "extra_software.h"

#include <cstring>
#include <string>

#include "engine/child_commands.h"

namespace {

// The Build Options hold fixed-size fields: read each only up to its size.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

void RunExtraSoftwareWith(const BuildOptions& options, const char* installDir, const ExtraSoftwareActions& actions) {
    for (int i = 0; i < kExtraSoftwareSlots; ++i) {
        if (options.extraSoftwareEnabled[i] != 0) {
            char command[kNarrowCommandSize];
            const std::string entry = FieldText(options.extraSoftwareCommands[i]);
            if (BuildInstalledProgramCommand(command, sizeof command, installDir, entry.c_str())) {
                actions.run(command);
            }
        } else if (i >= options.extraSoftwareShown) {
            return;
        } else {
            const std::string event = FieldText(options.extraSoftwareStatsTags[i]) + " canceladdsoftware";
            actions.reportDeclined(event.c_str());
        }
    }
}
