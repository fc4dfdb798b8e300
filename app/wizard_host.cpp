#include "app/wizard_host.h"

#include <windows.h>

#include "app/resolve_install_dir.h"
#include "engine/child_programs.h"
#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "platform/message_loop.h"
#include "wizard/first_main_dlg.h"
#include "wizard/page_messages.h"
#include "wizard/wizard_messages.h"

namespace {

constexpr wchar_t kSingleInstanceMutex[] = L"OnlyOneRMQ";
constexpr wchar_t kAlreadyRunningMessage[] = L"凯沃安装程序已经在运行\n只能运行一个";
constexpr int kOneButton = 0;

// True when another interactive installer holds the mutex. The handle of the
// first one stays open for the life of the process; a mutex that cannot be
// created at all counts as none.
bool AnotherInstallerRuns() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kSingleInstanceMutex);
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) return false;
    CloseHandle(mutex);
    return true;
}

// The loop is registered for this thread before the page is created, so that
// the page finds it during its set-up and adds its message filter.
class RegisteredLoop {
public:
    explicit RegisteredLoop(CMessageLoop& loop) { appModule.AddMessageLoop(&loop); }
    ~RegisteredLoop() { appModule.RemoveMessageLoop(); }
    RegisteredLoop(const RegisteredLoop&) = delete;
    RegisteredLoop& operator=(const RegisteredLoop&) = delete;
};

}  // namespace

int RunWizardHost(const wchar_t*, int showCommand) {
    ResolveInstallDir();
    if (AnotherInstallerRuns()) {
        ShowWizardMessage(kAlreadyRunningMessage, kOneButton);
        return 0;
    }
    ReportInstallEvent(installManifest.startInstallEvent, "Ver");

    CMessageLoop loop;
    RegisteredLoop registered(loop);
    FirstMainDlg page;  // declared after the loop: it leaves the loop's filters before the loop goes
    if (!page.Create(nullptr, 0)) return 0;
    SetPropW(page, kInstallerWindowProperty, page);
    page.ShowWindow(showCommand);
    return loop.Run();
}
