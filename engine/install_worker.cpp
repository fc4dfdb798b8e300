#include "install_worker.h"

#include <strsafe.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/child_programs.h"
#include "engine/foreign_programs.h"
#include "engine/install_folder.h"
#include "engine/install_folder_rules.h"
#include "engine/install_log.h"
#include "engine/payload_check.h"
#include "engine/payload_room.h"
#include "engine/previous_install.h"
#include "engine/registry_registration.h"
#include "engine/shortcuts.h"
#include "engine/stale_files.h"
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

// The folder-error line: the folder as the worker names it, the first length
// characters of the entry, and the system's code.
void AppendEntryLine(const char* folder, const wchar_t* entry, size_t length, DWORD error) {
    wchar_t shown[2 * kPathSize];
    if (NarrowToWide(folder, shown, kPathSize)) {
        StringCchCatNW(shown, ARRAYSIZE(shown), entry, length);
        AppendLogLine(shown, static_cast<int>(error));
    }
}

// Each file written under a temporary name and renamed into place, relative
// to held folders: never through a link or a hard link, never a half file. A
// name whose file a running client holds keeps its old file and the payload
// goes on. A folder that cannot be made or opened (a file stands at its name,
// say) leaves its folder line in the log, and the payload and the install go
// on without the files below it. A temporary file (or the folder for it) that
// could not be made or written whole because the volume filled up meanwhile
// leaves the earlier file and its line in the log, and the payload goes on
// too, so that the log names every file that failed; the install then stops.
// Returns false when any write failed so.
bool WritePayload(const HeldFolder& installFolder, const char* folder) {
    bool allWritten = true;
    const auto& list = installManifest.payloadFiles;
    for (int i = 0; i < list.count; ++i) {
        wchar_t entry[kPathSize];
        if (!NarrowToWide(list.entries[i], entry, kPathSize)) continue;
        EntryPlace place;
        size_t failedLength = 0;
        const DWORD error = FindEntryPlace(installFolder, entry, true, place, &failedLength);
        if (error != ERROR_SUCCESS) {
            AppendEntryLine(folder, entry, failedLength, error);
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) allWritten = false;
            continue;
        }
        FileIdentity written;
        bool renameOnly = false;
        const DWORD writeError =
            WriteResourceInto(*place.folder, place.name.c_str(), kPayloadResourceBase + i, L"IKV", &written, &renameOnly);
        if (writeError == ERROR_SUCCESS) {
            RememberWrittenPayload(list.entries[i], written);
        } else if (!renameOnly) {
            AppendEntryLine(folder, entry, wcslen(entry), writeError);
            allWritten = false;
        }
    }
    return allWritten;
}


// The folder the text named, held; refused like a system folder when it is a
// link itself or resolves to one (a link above it is fine: the user chose the
// path). A folder that cannot be made or opened leaves its line too.
bool HoldAcceptedFolder(const wchar_t* nativeFolder, HeldFolder& installFolder) {
    const DWORD error = HoldInstallFolder(nativeFolder, installFolder);
    if (error == ERROR_SUCCESS) return true;
    AppendLogLine(nativeFolder, static_cast<int>(error));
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
    if (!HoldAcceptedFolder(nativeFolder, installFolder)) return StopInstall(InstallStop::RefusedFolder);
    if (!VolumeTakesPayload(nativeFolder)) {
        AppendLogLine(nativeFolder, ERROR_DISK_FULL);
        return StopInstall(InstallStop::NoRoom);
    }

    // The earlier install's names, read before the stale files take its data
    // file; its uninstall keys go only once the new payload is in place, so
    // that an install that stops leaves the earlier one registered.
    PreviousInstallNames previous;
    const bool hadPrevious = ReadPreviousInstallNames(nativeFolder, previous);
    RemoveStaleFiles(installFolder);
    Sleep(kPauseAfterStaleFilesMs);
    AppendWorkingSeparator(folder);
    if (!WritePayload(installFolder, folder)) return StopInstall(InstallStop::WriteFailed);
    RemoveForeignPrograms(installFolder, nativeFolder, false);
    if (hadPrevious) RemoveOldUninstallKeys(std::wstring(previous.name.begin(), previous.name.end()).c_str());
    RunPostInstallCommands(folder);
    RestoreNativeSeparators(folder);  // from here on a plain Windows path
    WriteUninstallData(nativeFolder);
    CreateStartMenuGroup();
    RegisterUninstallEntry();
    WriteSubSalesId(nativeFolder);  // an installer without a sales id writes none; the install goes on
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
