#include "app/command_line_install.h"

#include <windows.h>

#include <cstring>

#include "app/resolve_install_dir.h"
#include "engine/child_programs.h"
#include "engine/install_log.h"
#include "engine/install_worker.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

constexpr int kCommandLineExitCode = 2;
constexpr DWORD kPollIntervalMs = 1000;

// The folder argument goes into installDir only when it converts to code page
// 936 exactly and fits: an unrepresentable character would otherwise become
// "?" and then a blank, naming another folder. A refusal is logged.
bool TakeFolderArgument(const std::u16string& argument) {
    const auto* wide = reinterpret_cast<const wchar_t*>(argument.c_str());
    // Room for any conversion, so that "too long" and "not representable" can be told apart.
    std::string converted(argument.size() * 2 + 1, '\0');
    if (!WideToNarrowExact(wide, &converted[0], static_cast<int>(converted.size()))) {
        AppendLogLine(wide, ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    const size_t length = strlen(converted.c_str());
    if (length >= kPathSize) {
        AppendLogLine(wide, ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    memset(installManifest.installDir, 0, kPathSize);
    memcpy(installManifest.installDir, converted.c_str(), length);
    ReplaceQuestionMarks(installManifest.installDir);
    return true;
}

void WaitForInstall() {
    while (!installDone) Sleep(kPollIntervalMs);
    JoinInstallWorker();
}

}  // namespace

int RunCommandLineInstall(RunForm form, const std::vector<std::u16string>& arguments) {
    // Every form reports its start before the worker starts; form E only once
    // its default folder is resolved.
    switch (form) {
        case RunForm::A:
        case RunForm::B:
        case RunForm::C:
            ReportInstallEvent(installManifest.startInstallEvent, "Ver");
            if (!TakeFolderArgument(arguments[3])) return kCommandLineExitCode;
            break;
        case RunForm::D:
            ReportInstallEvent(installManifest.startInstallEvent, "Ver");
            ResolveInstallDir();
            break;
        case RunForm::E:
            ResolveInstallDir();
            ReportInstallEvent(installManifest.startInstallEvent, "Ver");
            break;
        case RunForm::F:
            return kCommandLineExitCode;
    }
    installManifest.autoRunEnabled = false;
    StartInstallWorker(WorkerParamOf(form, arguments));
    WaitForInstall();
    // Forms A and B read their launch flag only now, after the install.
    if (ShouldLaunchClient(form, arguments, installManifest.launchAfterInstall)) LaunchClient(L"kelvor.exe");
    return kCommandLineExitCode;
}
