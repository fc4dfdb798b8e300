#include "platform/child_process.h"

ProcessCreator createChildProcess = CreateProcessW;

bool StartChildProcess(const wchar_t* applicationName, wchar_t* commandLine, bool inheritHandles, DWORD creationFlags,
                       const wchar_t* currentFolder, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    process = {};
    return createChildProcess(applicationName, commandLine, nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                              creationFlags | CREATE_DEFAULT_ERROR_MODE, nullptr, currentFolder, &startup,
                              &process) != FALSE;
}
