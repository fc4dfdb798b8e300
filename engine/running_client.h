#pragma once
// Finding a running client by the window marks it sets, and shutting it down
// with the user's consent before an interactive install.
//
// A window carries a mark when its window property of that name holds the
// window's own handle; any other value, or none, does not count.

#include <windows.h>

extern const wchar_t kClientMainWindowMark[];    // on the client's main top-level window
extern const wchar_t kClientSecondWindowMark[];  // on a descendant of that window
extern const wchar_t kClientProgramName[];       // "kelvor.exe", compared without regard to case

// The question put to the user, a yes/no message of the wizard.
extern const wchar_t kClientRunningQuestion[];

// The first top-level window (EnumWindows order, hidden ones too) carrying the mark; nullptr when none.
HWND FindWindowByProperty(const wchar_t* propertyName);

// The same over every descendant of parent (children of children too).
HWND FindChildWindowByProperty(HWND parent, const wchar_t* propertyName);

// The client's marked second window, searched for below its marked main window.
HWND FindClientSecondWindow();

// How a process's session is found: ProcessIdToSessionId's form.
using SessionLookup = BOOL(WINAPI*)(DWORD processId, DWORD* sessionId);

// Id of the first process in a process snapshot whose file name equals
// exeName without regard to case (as the file system compares names) and that
// runs in this program's session: a client of another user signed in on the
// same machine is not this user's to end. 0 when none.
DWORD FindProcessIdByName(const wchar_t* exeName, SessionLookup sessionOf = ProcessIdToSessionId);

// How the client is shut down once the user agreed: the welcome page posts it
// the close request, the custom-install page terminates its process.
enum class ClientShutdown { CloseRequest, Terminate };

// What the check needs from the wizard: the yes/no question (the answer, 6 to
// go on) and the notice to the progress listeners (-100: abandoned).
struct ClientCheckDialogs {
    int (*askYesNo)(const wchar_t* question);
    void (*notifyListeners)(int value);
};

// No marked client window: false at once, nothing shown. Otherwise asks; on 6
// shuts the client down the given way without waiting for it and returns
// false; on any other answer reports the cancel event (close-request way
// only), tells the listeners -100 and returns true: the caller then ends the
// process.
bool CheckRunningClient(ClientShutdown way, const ClientCheckDialogs& dialogs);
