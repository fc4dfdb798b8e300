// Entry point: decides from the command line alone between a command-line
// install and the interactive wizard. Every command-line install exits with 2.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/command_line.h"
#include "app/command_line_install.h"
#include "app/wizard_host.h"
#include "engine/payload_check.h"
#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "platform/critical_errors.h"
#include "platform/dll_search.h"

namespace {

constexpr int kEntryPointExitCode = 2;

// The common controls library is loaded at run time, after the search path is
// restricted: version 6 from the assembly the manifest names, never by search.
void InitCommonControlClasses() {
    using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    HMODULE controls = LoadSystemLibrary(L"comctl32.dll");
    auto init = controls ? reinterpret_cast<InitCommonControlsExFn>(
                               reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")))
                         : nullptr;
    if (!init) return;
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_BAR_CLASSES};
    init(&classes);
}

void RunInteractive(HINSTANCE instance, PWSTR commandLine, int showCommand) {
    CoInitialize(nullptr);
    InitCommonControlClasses();
    appModule.Init(instance);
    RunWizardHost(commandLine, showCommand);  // its result is not used
    appModule.Term();
    CoUninitialize();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    RestrictDllSearchToSystemFolder();
    QuietCriticalErrorsOnThisThread();  // the pages look at folders on this thread
    // The payload is checked while the process starts and the pages come up;
    // the install worker waits for the verdict before it changes anything.
    StartPayloadCheck();

    const auto arguments = SplitCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW()));
    OutputDebugStringW(reinterpret_cast<const wchar_t*>(JoinArgumentsForTrace(arguments).c_str()));

    const RunForm form = SelectRunForm(arguments, buildOptions.forceSilentInstall);
    if (form != RunForm::F) {
        // A build that asks about shortcuts after a silent install shows a dialog
        // from the worker; the window framework registers its control classes
        // under the module's instance, so the module is initialised here too.
        appModule.Init(instance);
        const int exitCode = RunCommandLineInstall(form, arguments);
        appModule.Term();
        return exitCode;
    }
    RunInteractive(instance, commandLine, showCommand);
    return kEntryPointExitCode;
}
