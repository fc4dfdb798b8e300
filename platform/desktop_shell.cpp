#include "platform/desktop_shell.h"

namespace {

DWORD ShellWindowProcess() {
    HWND shell = GetShellWindow();
    DWORD processId = 0;
    if (shell) GetWindowThreadProcessId(shell, &processId);
    return processId;
}

}  // namespace

ShellProcessFinder findShellProcess = ShellWindowProcess;

OwnedHandle OpenDesktopShell() {
    const DWORD processId = findShellProcess();
    if (processId == 0) {
        SetLastError(ERROR_NOT_FOUND);
        return OwnedHandle();
    }
    return OwnedHandle(OpenProcess(PROCESS_CREATE_PROCESS, FALSE, processId));
}
