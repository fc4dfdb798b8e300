#pragma once
// Taskbar pins of the client's Quick Launch shortcut. Windows 7 and 8.x pin
// and unpin a shortcut through the shell verbs "taskbarpin" and
// "taskbarunpin"; Windows 10 and later have neither verb and show nothing for
// a file put into "User Pinned\TaskBar", so there the install and the
// uninstaller leave pins alone.

#include <windows.h>
#include <shellapi.h>

#include <string>

struct WindowsVersion {
    DWORD major;
    DWORD minor;
};

// The running system's version as ntdll's RtlGetVersion tells it (it needs no
// service, and answers the same whatever a manifest claims); 0.0 when unknown.
WindowsVersion RunningWindowsVersion();

// Windows 6.1 to 6.3 (7, 8 and 8.1): the versions with the pin verbs. A
// version that could not be read (0.0) counts as one of them: the verbs are
// tried, and on a system without them they do nothing.
bool HasTaskbarPinVerbs(WindowsVersion version);

// What the pin steps ask of the system.
struct TaskbarPinCalls {
    WindowsVersion (*windowsVersion)();
    BOOL(WINAPI* shellExecute)(SHELLEXECUTEINFOW* info);
};
extern const TaskbarPinCalls kSystemTaskbarPinCalls;  // RunningWindowsVersion, ShellExecuteExW

// Runs verb on the shortcut file, hidden, and waits until the shell has
// carried it out; the shell shows no error box of its own. Its result is the
// shell's affair. Where the user's own classes could decide what the verb runs
// (user_classes.h), it is not run, and the install log names the shortcut.
void RunTaskbarPinVerb(const TaskbarPinCalls& calls, const wchar_t* verb, const std::wstring& shortcut);
