#include "install_worker.h"

#include <atomic>
#include <cstring>

#include "engine/child_programs.h"
#include "engine/file_primitives.h"
#include "engine/install_folder_rules.h"
#include "engine/install_log.h"
#include "engine/previous_install.h"
#include "engine/registry_registration.h"
#include "engine/shortcuts.h"
#include "engine/stale_files.h"
#include "engine/system_folders.h"
#include "engine/uninstall_data_file.h"
#include "engine/written_payload.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"
#include "platform/registry.h"
#include "wizard/setup_dlg.h"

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

void WritePayload(const char* folder) {
    wchar_t wideFolder[kPathSize];
    if (!NarrowToWide(folder, wideFolder, kPathSize)) return;
    const auto& list = installManifest.payloadFiles;
    for (int i = 0; i < list.count; ++i) {
        char path[kPathSize];
        wchar_t widePath[kPathSize];
        if (!JoinInstallPath(path, folder, list.entries[i], false) || !NarrowToWide(path, widePath, kPathSize)) {
            continue;
        }
        // Written with administrator rights: never through a link below the folder.
        if (!MakeFoldersBelowReal(wideFolder, widePath)) continue;
        CreateParentFolders(widePath);
        if (!WriteResourceFile(kPayloadResourceBase + i, L"IKV", widePath)) continue;
        // What was written is what may later be started or loaded from the folder.
        HANDLE written = CreateFileW(widePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (written == INVALID_HANDLE_VALUE) continue;
        RememberWrittenPayload(list.entries[i], IdentityOf(written));
        CloseHandle(written);
    }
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

// A build that forces the silent install asks the user here instead; the
// worker has no active window, so the question comes up ownerless.
void RunShortcutStep(int32_t workerParam) {
    if (buildOptions.forceSilentInstall && buildOptions.askShortcutsAfterSilent) {
        CSetupDlg question;
        if (question.DoModal(GetActiveWindow()) == IDYES) RunShortcutActions();
    } else if (installManifest.createShortcuts && workerParam != 0) {
        RunShortcutActions();
    }
}

}  // namespace

bool RunInstall(int32_t workerParam) {
    char* folder = installManifest.installDir;
    TrimTrailingSpaces(folder);
    char nativeForm[kPathSize];
    ToWorkingSeparators(folder, nativeForm);
    if (!AcceptInstallFolder(folder, nativeForm)) {
        installDone = true;
        return false;
    }
    wchar_t nativeFolder[kPathSize];
    NarrowToWide(nativeForm, nativeFolder, kPathSize);

    RemovePreviousUninstallKeys(nativeFolder);  // still reads the earlier data file
    RemoveStaleFiles(folder);
    Sleep(kPauseAfterStaleFilesMs);
    AppendWorkingSeparator(folder);
    WritePayload(folder);
    RunPostInstallCommands(folder);
    RestoreNativeSeparators(folder);  // from here on a plain Windows path
    WriteUninstallData(nativeFolder);
    CreateStartMenuGroup();
    RegisterUninstallEntry();
    WriteSubSalesId(nativeFolder);  // an installer without a sales id writes none; the install goes on
    RunExtraSoftware();
    RunShortcutStep(workerParam);

    installDone = true;
    return true;
}

namespace {
HANDLE workerThread = nullptr;
std::atomic<bool> installRan{false};
}  // namespace

DWORD WINAPI InstallWorkerThread(void* workerParam) {
    installRan = RunInstall(static_cast<int32_t>(reinterpret_cast<intptr_t>(workerParam)));
    return 0;
}

namespace {
std::atomic<bool> workerStarted{false};
}  // namespace

bool InstallWorkerStarted() { return workerStarted; }

void StartInstallWorker(int32_t workerParam) {
    workerStarted = true;
    workerThread = CreateThread(nullptr, 0, InstallWorkerThread,
                                reinterpret_cast<void*>(static_cast<intptr_t>(workerParam)), 0, nullptr);
}

bool JoinInstallWorker() {
    if (workerThread) {
        WaitForSingleObject(workerThread, INFINITE);
        CloseHandle(workerThread);
        workerThread = nullptr;
    }
    return installRan;
}
