#include "uninstaller/uninstall_commands.h"

#include "engine/child_commands.h"
#include "engine/child_programs.h"
#include "engine/program_checksums.h"
#include "engine/recorded_programs.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

void ReportUninstallEvent(const std::string& statsTag) {
    if (statsTag.empty()) return;
    ReportInstallEvent((statsTag + " uninstall").c_str(), "Ver");
}

void RunUninstallCommands(const std::wstring& installFolder, const std::vector<std::string>& commands) {
    char folder[kPathSize];
    if (!WideToNarrowExact(installFolder.c_str(), folder, kPathSize)) return;
    for (const std::string& entry : commands) {
        char command[kNarrowCommandSize];
        wchar_t wide[kNarrowCommandSize];
        // A command that does not fit is not run rather than run cut short.
        if (!BuildInstalledProgramCommand(command, sizeof command, folder, entry.c_str()) ||
            !NarrowToWide(command, wide, kNarrowCommandSize)) {
            continue;
        }
        // Run as administrator, so only the file the install wrote at the
        // name, held unchanged until it has started; another is not run.
        const std::string program = ProgramOfCommand(entry);
        wchar_t wideProgram[kPathSize];
        if (!NarrowToWide(program.c_str(), wideProgram, kPathSize)) continue;
        const OwnedHandle held = HoldRecordedProgram(program.c_str(), (installFolder + L"\\" + wideProgram).c_str());
        if (held) RunHeldAndWait(held.Get(), wide);
    }
}
