#include "app/command_line_install.h"

#include <windows.h>

#include <cstring>

#include "app/resolve_install_dir.h"
#include "engine/child_programs.h"
#include "engine/install_folder_rules.h"
#include "engine/install_log.h"
#include "engine/install_worker.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"
#include "wizard/setup_dlg.h"

namespace {

constexpr int kCommandLineExitCode = 2;
constexpr DWORD kPollIntervalMs = 1000;

// A relative folder is made absolute once, here, against the current folder:
// the install changes its current folder on the way, and every step must land
// in the one folder the caller meant. A root form ("\", "C:") stays as given
// for the worker to refuse: made absolute it would name some other folder;
// so does a blank folder.
bool MakeFolderAbsolute(const wchar_t* argument) {
    if (IsBlankFolder(installManifest.installDir)) return true;
    wchar_t folder[kPathSize];
    if (!NarrowToWide(installManifest.installDir, folder, kPathSize)) return false;
    const std::u16string text(folder, folder + wcslen(folder));
    if (!IsRelativeFolder(text) || IsProtectedFolder(text, {})) return true;
    wchar_t absolute[kPathSize];
    char narrow[kPathSize];
    const DWORD length = GetFullPathNameW(folder, kPathSize, absolute, nullptr);
    if (length == 0 || length >= kPathSize || !WideToNarrowExact(absolute, narrow, kPathSize)) {
        AppendLogLine(argument, ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    memset(installManifest.installDir, 0, kPathSize);
    memcpy(installManifest.installDir, narrow, strlen(narrow));
    return true;
}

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
    return MakeFolderAbsolute(wide);
}

// True when the worker installed; false when it refused the folder.
bool WaitForInstall() {
    while (!installDone) Sleep(kPollIntervalMs);
    return JoinInstallWorker();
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
    // A build that forces the silent install asks about shortcuts at the end,
    // with the wizard's question.
    StartInstallWorker(WorkerParamOf(form, arguments), AskForShortcuts);
    // A refused folder holds no client to start. Forms A and B read their
    // launch flag only now, after the install.
    if (WaitForInstall() && ShouldLaunchClient(form, arguments, installManifest.launchAfterInstall)) {
        LaunchClient(L"kelvor.exe");
    }
    return kCommandLineExitCode;
}
