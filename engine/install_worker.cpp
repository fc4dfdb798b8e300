#include "install_worker.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/child_programs.h"
#include "engine/foreign_programs.h"
#include "engine/install_folder.h"
#include "engine/install_folder_lock.h"
#include "engine/install_folder_rules.h"
#include "engine/install_log.h"
#include "engine/payload_check.h"
#include "engine/payload_room.h"
#include "engine/previous_install.h"
#include "engine/registry_registration.h"
#include "engine/shortcuts.h"
#include "engine/stale_files.h"
#include "engine/staged_payload.h"
#include "engine/system_folders.h"
#include "engine/uninstall_data_file.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"
#include "platform/critical_errors.h"
#include "platform/registry.h"

// When the maker's key exists the post-install commands report a reinstall.
const wchar_t kMakerKey[] = L"SOFTWARE\\tarbe";

namespace {

constexpr DWORD kPauseAfterStaleFilesMs = 1000;

// A folder that names no folder, or leaves no room for its "/" and the
// entries, is refused as a whole: nothing is installed into a cut or altered
// folder. So is a drive root or a system folder itself, where the stale-file
// list would delete other programs' "config", "data", "log" and "tmp". The
// refusal leaves a folder-error line in the install log.
bool AcceptInstallFolder(char* folder, const char* nativeForm) {
    int error = ERROR_SUCCESS;
    if (IsBlankFolder(folder)) {
        error = ERROR_INVALID_NAME;
    } else if (IsProtectedInstallFolder(nativeForm)) {
        error = ERROR_ACCESS_DENIED;
    } else if (!AppendWorkingSeparator(folder) || !FolderFitsEveryEntry(folder, installManifest)) {
        error = ERROR_FILENAME_EXCED_RANGE;
    }
    if (error == ERROR_SUCCESS) return true;
    wchar_t shown[kPathSize];
    NarrowToWide(nativeForm, shown, kPathSize);
    AppendLogLine(shown, error);
    return false;
}

// The folder the text named, held; refused like a system folder when it is a
// link itself or resolves to one (a link above it is fine: the user chose the
// path). A folder that cannot be made or opened leaves its line too.
bool HoldAcceptedFolder(const wchar_t* nativeFolder, HeldFolder& installFolder, bool& madeNow) {
    const DWORD error = HoldInstallFolder(nativeFolder, installFolder, &madeNow);
    if (error == ERROR_SUCCESS) return true;
    AppendLogLine(nativeFolder, static_cast<int>(error));
    return false;
}

// The folder and the payload's folders below it made the installer's; a
// folder that cannot be (no access lists, a lock refused, a folder that
// could not be swapped) stays changeable by others, so nothing of the install
// goes into it: its line names it with the code, and the install ends there.
bool LockAcceptedFolder(const wchar_t* nativeFolder, bool madeNow, HeldFolder& installFolder, bool& wasInstallers) {
    const FolderLock lock = LockInstallFolder(nativeFolder, madeNow, PayloadFolders(), installFolder);
    wasInstallers = lock.wasInstallers;
    if (lock.error == ERROR_SUCCESS) return true;
    std::wstring shown = nativeFolder;
    if (!lock.failedEntry.empty()) shown += L"\\" + lock.failedEntry;
    AppendLogLine(shown.c_str(), static_cast<int>(lock.error));
    return false;
}

void RunPostInstallCommands(const char* folder) {
    const auto& list = RegistryKeyOpens(HKEY_LOCAL_MACHINE, kMakerKey) ? installManifest.reinstallCommands
                                                                        : installManifest.firstInstallCommands;
    for (int i = 0; i < list.count; ++i) {
        // Room for the command of any accepted folder; CreateProcessW takes far longer lines.
        char command[kFolderCommandSize];
        wchar_t wideCommand[kFolderCommandSize];
        if (!BuildFolderCommand(command, sizeof command, folder, list.entries[i]) ||
            !NarrowToWide(command, wideCommand, kFolderCommandSize)) {
            continue;  // cannot happen for an accepted folder; never run cut short
        }
        RunAndWait(wideCommand);
    }
}

// Desktop, Quick Launch and taskbar shortcuts, replacing an earlier installation's,
// then the icon animation of the new ones.
void RunShortcutActions() {
    RemovePreviousDesktopShortcuts();
    CreateDesktopIcons();
    StartIconAnimation();
}

// A build that forces the silent install asks the user here instead, with
// the question its starter handed over.
void RunShortcutStep(int32_t workerParam, ShortcutQuestion askShortcuts) {
    if (buildOptions.forceSilentInstall && buildOptions.askShortcutsAfterSilent) {
        if (askShortcuts && askShortcuts()) RunShortcutActions();
    } else if (installManifest.createShortcuts && workerParam != 0) {
        RunShortcutActions();
    }
}

std::atomic<InstallStop> stopReason{InstallStop::None};
std::atomic<bool> installRan{false};

// The install ends here without changing anything more.
bool StopInstall(InstallStop reason) {
    stopReason = reason;
    return false;
}

// Every step of the install; false when it refused the folder or stopped.
bool RunInstallSteps(int32_t workerParam, ShortcutQuestion askShortcuts) {
    char* folder = installManifest.installDir;
    TrimTrailingSpaces(folder);
    char nativeForm[kPathSize];
    ToWorkingSeparators(folder, nativeForm);
    if (!AcceptInstallFolder(folder, nativeForm)) return StopInstall(InstallStop::RefusedFolder);
    wchar_t nativeFolder[kPathSize];
    NarrowToWide(nativeForm, nativeFolder, kPathSize);
    // A damaged installer changes nothing, not even the folder: its line names the installer.
    if (PayloadCheckVerdict() != ERROR_SUCCESS) {
        wchar_t installer[kPathSize];
        const DWORD length = GetModuleFileNameW(nullptr, installer, kPathSize);
        AppendLogLine(length && length < kPathSize ? installer : L"installer.exe", ERROR_CRC);
        return StopInstall(InstallStop::DamagedPayload);
    }
    // Held until the install ends: it cannot be renamed, swapped or removed meanwhile.
    HeldFolder installFolder;
    bool madeNow = false;
    if (!HoldAcceptedFolder(nativeFolder, installFolder, madeNow)) return StopInstall(InstallStop::RefusedFolder);
    const PayloadRoom room = VolumeRoomFor(nativeFolder);
    if (room == PayloadRoom::None) {
        AppendLogLine(nativeFolder, ERROR_DISK_FULL);
        return StopInstall(InstallStop::NoRoom);
    }
    // Whether only administrators could have put anything into the folder
    // before this install: decides which planted programs must go.
    bool folderWasInstallers = false;
    if (!LockAcceptedFolder(nativeFolder, madeNow, installFolder, folderWasInstallers)) {
        return StopInstall(InstallStop::RefusedFolder);
    }

    // The earlier install's names, read before the stale files take its data
    // file; its uninstall keys go only once the new payload is in place, so
    // that an install that stops leaves the earlier one registered.
    PreviousInstallNames previous;
    const bool hadPrevious = ReadPreviousInstallNames(nativeFolder, previous);
    RemoveStaleFiles(installFolder);
    // The pause does the work that changes no payload name: every file staged
    // beside the earlier one, the shell made ready for the shortcut step.
    const ULONGLONG pauseEnds = GetTickCount64() + kPauseAfterStaleFilesMs;
    AppendWorkingSeparator(folder);
    StagedPayload payload(installFolder, folder);
    if (room == PayloadRoom::Beside && !payload.StageAll()) return StopInstall(InstallStop::WriteFailed);
    const ShellLinkReady shellReady;
    const ULONGLONG now = GetTickCount64();
    if (now < pauseEnds) Sleep(static_cast<DWORD>(pauseEnds - now));
    if (room == PayloadRoom::Beside) {
        payload.RenameAll();
    } else if (!payload.WriteEachInTurn()) {
        return StopInstall(InstallStop::WriteFailed);
    }
    RemoveForeignPrograms(installFolder, nativeFolder, folderWasInstallers, payload.FilesLeftForRestart());
    if (hadPrevious) RemoveOldUninstallKeys(std::wstring(previous.name.begin(), previous.name.end()).c_str());
    RunPostInstallCommands(folder);
    RestoreNativeSeparators(folder);  // from here on a plain Windows path
    WriteUninstallData(nativeFolder);
    AppendLastingLogLines();  // the fresh log names every file that kept its old bytes and every program removed
    CreateStartMenuGroup();
    RegisterUninstallEntry();
    WriteSubSalesId(installFolder, nativeFolder);  // an installer without a sales id writes none; the install goes on
    RunExtraSoftware();
    RunShortcutStep(workerParam, askShortcuts);
    return true;
}

}  // namespace

InstallStop InstallStopReason() { return stopReason; }

// The outcome and the stop reason are set before installDone, which is the
// last act: whoever sees installDone reads them whole.
bool RunInstall(int32_t workerParam, ShortcutQuestion askShortcuts) {
    stopReason = InstallStop::None;
    const bool installed = RunInstallSteps(workerParam, askShortcuts);
    installRan = installed;
    installDone = true;
    return installed;
}

namespace {

HANDLE workerThread = nullptr;
std::atomic<bool> workerStarted{false};

// What the thread runs with; written before the thread is created.
struct WorkerInputs {
    int32_t workerParam;
    ShortcutQuestion askShortcuts;
} workerInputs;

DWORD WINAPI InstallWorkerThread(void*) {
    QuietCriticalErrorsOnThisThread();
    RunInstall(workerInputs.workerParam, workerInputs.askShortcuts);
    return 0;
}

}  // namespace

bool InstallWorkerStarted() { return workerStarted; }

void StartInstallWorker(int32_t workerParam, ShortcutQuestion askShortcuts) {
    workerStarted = true;
    workerInputs = {workerParam, askShortcuts};
    workerThread = CreateThread(nullptr, 0, InstallWorkerThread, nullptr, 0, nullptr);
}

bool JoinInstallWorker() {
    if (workerThread) {
        WaitForSingleObject(workerThread, INFINITE);
        CloseHandle(workerThread);
        workerThread = nullptr;
    }
    return installRan;
}
