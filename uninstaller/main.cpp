// The uninstaller of the installed client, "Uninstall.exe" in the install
// folder. It reads "uninstall.dat" beside it, asks first (unless started with
// "-s", the quiet form the uninstall entry records, which shows no window),
// closes a running client, runs the uninstall commands and removes what the
// install left on the machine. The work is done by a temporary copy of the
// program, so that the program in the folder can be removed too (self_removal.h).
//
// Exit codes: 0 everything removed; 1 something stayed (each item has a line
// in the install log); 2 the user said no; 3 no readable "uninstall.dat",
// nothing removed; 4 the client did not exit, nothing removed.

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "engine/install_log.h"
#include "platform/app_module.h"
#include "platform/dll_search.h"
#include "uninstaller/client_shutdown.h"
#include "uninstaller/file_removal.h"
#include "uninstaller/registry_removal.h"
#include "uninstaller/self_removal.h"
#include "uninstaller/shortcut_removal.h"
#include "uninstaller/uninstall_commands.h"
#include "uninstaller/uninstall_data_reader.h"
#include "uninstaller/uninstall_rules.h"
#include "wizard/common_dlg.h"
#include "wizard/message_dialog_layout.h"

namespace {

constexpr int kUninstalled = 0;
constexpr int kSomethingStayed = 1;
constexpr int kDeclined = 2;
constexpr int kNoUninstallData = 3;
constexpr int kClientStillRunning = 4;

constexpr DWORD kClientExitWaitMs = 10000;

// Each text starts with a line feed: the dialog's label begins right under the caption band.
const wchar_t kQuestion[] = L"\n确定要卸载凯沃吗？\n凯沃及其所有组件将从电脑中删除。";
const wchar_t kNoDataMessage[] = L"\n找不到卸载信息文件或文件已损坏，\n无法卸载，未删除任何文件。";
const wchar_t kClientRunningMessage[] = L"\n凯沃仍在运行，无法卸载。\n请先关闭凯沃，再重新卸载。";
const wchar_t kDoneMessage[] = L"\n凯沃已从您的电脑中卸载。";
const wchar_t kPartlyDoneMessage[] = L"\n凯沃已卸载，但有部分文件未能删除。";

bool StartedQuietly() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    bool quiet = false;
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring argument = arguments[i];
        quiet = quiet || IsQuietSwitch(std::u16string(argument.begin(), argument.end()));
    }
    LocalFree(arguments);
    return quiet;
}

std::wstring OwnProgramPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

class Uninstall {
public:
    Uninstall(bool quietRun, const std::wstring& program) : quiet(quietRun), uninstaller(program) {}

    int Run() {
        const std::wstring folder = FolderOf(uninstaller);
        UninstallData data;
        if (folder.empty() || !ReadUninstallData(folder, data)) {
            AppendLogLine((L"uninstall data missing " + folder + L"\\uninstall.dat").c_str(), kNoUninstallData);
            return Tell(kNoDataMessage, kNoUninstallData);
        }
        if (!quiet && Ask(kQuestion) != kAnswerYes) return kDeclined;
        if (!CloseRunningClient(kClientExitWaitMs)) {
            AppendLogLine(L"uninstall stopped: kelvor.exe still running", kClientStillRunning);
            return Tell(kClientRunningMessage, kClientStillRunning);
        }
        ReportUninstallEvent(data.statsTag);
        RunUninstallCommands(folder, data.commands);

        RemovalOutcome outcome;
        RemoveShortcuts(data.shortcutFile, data.productName, outcome);
        RemoveRegistration(data.productName, folder, outcome);
        RemoveInstalledFiles(folder, uninstaller, outcome);
        if (outcome.Complete()) return Tell(kDoneMessage, kUninstalled);
        return Tell(kPartlyDoneMessage, kSomethingStayed);
    }

private:
    int Ask(const wchar_t* question) {
        CCommonDlg dialog(question, kYesNoMode);
        return static_cast<int>(dialog.DoModal(nullptr));
    }

    // Users hear only through the program's own dialogs, and a quiet run not at all.
    int Tell(const wchar_t* message, int exitCode) {
        if (!quiet) {
            CCommonDlg dialog(message, 0);
            dialog.DoModal(nullptr);
        }
        return exitCode;
    }

    bool quiet;
    std::wstring uninstaller;  // the program in the install folder
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    RestrictDllSearchToSystemFolder();
    const bool quiet = StartedQuietly();
    SecondRun secondRun = ReadSecondRun();
    const std::wstring ownProgram = OwnProgramPath();
    int exitCode = 0;
    if (!secondRun.active && RunTemporaryCopy(ownProgram, quiet, exitCode)) return exitCode;

    // The second run, or the first when no copy could run: then the program's
    // own file goes at the next restart.
    const std::wstring program = secondRun.active ? secondRun.firstProgram : ownProgram;
    CoInitialize(nullptr);
    appModule.Init(instance);
    exitCode = Uninstall(quiet, program).Run();
    appModule.Term();
    CoUninitialize();
    HandBackExitCode(secondRun, exitCode);
    if (exitCode == kUninstalled || exitCode == kSomethingStayed) RemoveUninstallerFile(secondRun, program);
    return exitCode;
}
