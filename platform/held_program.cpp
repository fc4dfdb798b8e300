#include "platform/held_program.h"

#include <vector>

#include "platform/child_process.h"
#include "platform/held_folder.h"

namespace {

// Paths of any length the system gives back ("\\?\" forms included).
constexpr DWORD kLongPathUnits = 32768;
// Ending a process that never ran takes no time; this only bounds a system that hangs.
constexpr DWORD kEndWaitMs = 10000;

}  // namespace

bool ImageIsHeldFile(HANDLE process, HANDLE held) {
    std::vector<wchar_t> image(kLongPathUnits);
    DWORD size = kLongPathUnits;
    // Answers for a suspended process too: the image is mapped before its first thread runs.
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &size)) return false;
    // Followed through links as the loader followed them; opened for its
    // attributes only, so that no sharing rule stands in the way.
    HANDLE file = CreateFileW(image.data(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const FileIdentity imageIdentity = IdentityOf(file);
    CloseHandle(file);
    const FileIdentity heldIdentity = IdentityOf(held);
    return imageIdentity.Known() && heldIdentity.Known() && imageIdentity == heldIdentity;
}

bool StartHeldProgram(HANDLE held, const wchar_t* applicationName, wchar_t* commandLine, bool inheritHandles,
                      DWORD creationFlags, const wchar_t* currentFolder, STARTUPINFOW& startup,
                      PROCESS_INFORMATION& process, HANDLE parentProcess) {
    if (!StartChildProcess(applicationName, commandLine, inheritHandles, creationFlags | CREATE_SUSPENDED,
                           currentFolder, startup, process, parentProcess)) {
        return false;
    }
    if (ImageIsHeldFile(process.hProcess, held) && ResumeThread(process.hThread) != static_cast<DWORD>(-1)) {
        return true;
    }
    TerminateProcess(process.hProcess, ERROR_ACCESS_DENIED);
    WaitForSingleObject(process.hProcess, kEndWaitMs);  // gone before the caller goes on
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process = {};
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}
