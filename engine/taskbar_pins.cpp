#include "engine/taskbar_pins.h"

#include "engine/install_log.h"
#include "engine/user_classes.h"

const TaskbarPinCalls kSystemTaskbarPinCalls = {RunningWindowsVersion, ShellExecuteExW};

WindowsVersion RunningWindowsVersion() {
    // ntdll is in every process; its export is looked up rather than imported.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto getVersion = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!getVersion || getVersion(&info) != 0) return {0, 0};
    return {info.dwMajorVersion, info.dwMinorVersion};
}

bool HasTaskbarPinVerbs(WindowsVersion version) {
    const bool unknown = version.major == 0;
    return unknown || (version.major == 6 && version.minor >= 1);
}

void RunTaskbarPinVerb(const TaskbarPinCalls& calls, const wchar_t* verb, const std::wstring& shortcut) {
    // The shell finds the verb through the user's classes too; a verb he
    // registered himself would run as administrator.
    if (UserClassesNameShortcutVerb(verb)) {
        AppendLogLine((std::wstring(L"pin verb ") + verb + L" not run, the user's classes name it " + shortcut).c_str(),
                      ERROR_ACCESS_DENIED);
        return;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No box when the verb fails; done before the call returns, since the
    // program may end right after its last shortcut step.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = verb;
    info.lpFile = shortcut.c_str();
    info.nShow = SW_HIDE;
    calls.shellExecute(&info);
}
