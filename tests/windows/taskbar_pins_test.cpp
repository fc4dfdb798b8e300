// The taskbar pin steps of the install and the uninstaller on each Windows
// version. Wine has no taskbar and reports whichever version its prefix is
// set to, so the version and the shell call are stand-ins here: the version
// is chosen per case and every ShellExecuteExW call is recorded, not run.
// The shortcut files are real, in this prefix's Quick Launch folder.
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "engine/shortcuts.h"
#include "engine/taskbar_pins.h"
#include "manifest/install_manifest.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"
#include "uninstaller/shortcut_removal.h"

namespace {

const char kTestShortcutName[] = "pin-test";
const wchar_t kTestShortcutFile[] = L"pin-test.lnk";

WindowsVersion runningVersion = {0, 0};
WindowsVersion ChosenVersion() { return runningVersion; }

struct VerbCall {
    std::wstring verb;
    std::wstring file;
    ULONG mask;
    int show;
};
std::vector<VerbCall> calls;

std::wstring QuickLaunch() { return GetSpecialFolderPath(CSIDL_APPDATA); }

// As the shell of Windows 7 does for the user's first pin: "taskbarpin" makes
// the taskbar's folder and puts its own copy of the shortcut there.
bool pinMakesTaskbarFolder = false;

BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW* info) {
    calls.push_back({info->lpVerb ? info->lpVerb : L"", info->lpFile ? info->lpFile : L"", info->fMask, info->nShow});
    if (pinMakesTaskbarFolder && calls.back().verb == L"taskbarpin") {
        CreateDirectoryW((QuickLaunch() + L"\\User Pinned").c_str(), nullptr);
        CreateDirectoryW((QuickLaunch() + L"\\User Pinned\\TaskBar").c_str(), nullptr);
        WriteBytes(PinnedShortcutPath(QuickLaunch(), L"pin-test.lnk"), "the shell's pinned copy");
    }
    return TRUE;
}

const TaskbarPinCalls kRecorded = {ChosenVersion, RecordShellExecute};

std::wstring QuickLink() { return QuickLaunch() + L"\\" + kTestShortcutFile; }
std::wstring PinnedLink() { return PinnedShortcutPath(QuickLaunch(), kTestShortcutFile); }
std::wstring DesktopLink() { return GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kTestShortcutFile; }

void RemoveTestShortcuts() {
    for (const std::wstring& path : {QuickLink(), PinnedLink(), DesktopLink()}) DeleteFileW(path.c_str());
}

void RemoveTaskbarFolder() {
    DeleteFileW(PinnedLink().c_str());
    RemoveDirectoryW((QuickLaunch() + L"\\User Pinned\\TaskBar").c_str());
    RemoveDirectoryW((QuickLaunch() + L"\\User Pinned").c_str());
}

// An install of the test shortcut name, for the given version, with the
// earlier installation's two files in place when earlier is set.
void Install(WindowsVersion version, bool earlier) {
    installManifest.shortcutName = kTestShortcutName;
    lstrcpyA(installManifest.installDir, "C:\\kelvor-pin-test");
    CreateDirectoryW((QuickLaunch() + L"\\User Pinned").c_str(), nullptr);  // as on Windows 7 and later
    CreateDirectoryW((QuickLaunch() + L"\\User Pinned\\TaskBar").c_str(), nullptr);
    RemoveTestShortcuts();
    if (earlier) {
        WriteBytes(QuickLink(), "earlier quick launch shortcut");
        WriteBytes(PinnedLink(), "earlier pinned shortcut");
    }
    runningVersion = version;
    calls.clear();
    CreateDesktopIcons(kRecorded);
}

std::vector<std::wstring> VerbsRun() {
    std::vector<std::wstring> verbs;
    for (const VerbCall& call : calls) verbs.push_back(call.verb + L" " + call.file);
    return verbs;
}

// Every verb runs hidden, waits for the shell and lets the shell show no error box.
bool AllQuietAndHidden() {
    for (const VerbCall& call : calls) {
        const ULONG wanted = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
        if ((call.mask & wanted) != wanted || call.show != SW_HIDE) return false;
    }
    return true;
}

enum class Pinned { Missing, Ours, Earlier };

Pinned PinnedState() {
    if (!Exists(PinnedLink())) return Pinned::Missing;
    if (ReadBytes(PinnedLink()) == "earlier pinned shortcut") return Pinned::Earlier;
    // The installer's own shortcut, the same as the Quick Launch one ("-e=5").
    return ReadBytes(PinnedLink()) == ReadBytes(QuickLink()) ? Pinned::Ours : Pinned::Missing;
}

}  // namespace

TEST(PinVerbsExistOnWindows7To81Only) {
    struct Case { int line; WindowsVersion version; bool verbs; };
    const Case cases[] = {
        {__LINE__, {5, 1}, false},   // XP
        {__LINE__, {6, 0}, false},   // Vista: a taskbar without pins
        {__LINE__, {6, 1}, true},    // 7
        {__LINE__, {6, 2}, true},    // 8
        {__LINE__, {6, 3}, true},    // 8.1
        {__LINE__, {10, 0}, false},  // 10 and 11
        {__LINE__, {0, 0}, true},    // unknown: the verbs are tried
    };
    for (const Case& c : cases) CHECK_AT(c.line, HasTaskbarPinVerbs(c.version) == c.verbs);
}

TEST(TheRunningVersionIsRtlGetVersions) {
    // Wine answers with the version its prefix is set to; Windows with its own.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto getVersion = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    CHECK(getVersion && getVersion(&info) == 0);
    const WindowsVersion running = RunningWindowsVersion();
    CHECK(running.major == info.dwMajorVersion && running.minor == info.dwMinorVersion);
    CHECK(running.major >= 6);
}

TEST(TheInstallPinsOnlyWhereThePinVerbsExist) {
    const std::wstring quick = QuickLink();
    const std::wstring pinned = PinnedLink();
    struct Case { int line; WindowsVersion version; bool earlier; std::vector<std::wstring> verbs; Pinned pinned; };
    const Case cases[] = {
        // A first install on 7 and 8.x: pinned, and the shell's pinned copy replaced by ours.
        {__LINE__, {6, 1}, false, {L"taskbarpin " + quick}, Pinned::Ours},
        {__LINE__, {6, 3}, false, {L"taskbarpin " + quick}, Pinned::Ours},
        // A version that could not be read pins as well.
        {__LINE__, {0, 0}, false, {L"taskbarpin " + quick}, Pinned::Ours},
        // A reinstall there unpins the earlier shortcuts first.
        {__LINE__, {6, 1}, true, {L"taskbarunpin " + quick, L"taskbarunpin " + pinned, L"taskbarpin " + quick},
         Pinned::Ours},
        // 10 and later: no verb, and nothing written into the taskbar's folder
        // (a copy there shows nothing; one the user pinned stays the user's).
        {__LINE__, {10, 0}, false, {}, Pinned::Missing},
        {__LINE__, {10, 0}, true, {}, Pinned::Earlier},
        {__LINE__, {6, 0}, false, {}, Pinned::Missing},
    };
    for (const Case& c : cases) {
        Install(c.version, c.earlier);
        CHECK_AT(c.line, VerbsRun() == c.verbs);
        CHECK_AT(c.line, AllQuietAndHidden());
        CHECK_AT(c.line, PinnedState() == c.pinned);
        // The Quick Launch and desktop shortcuts are made on every version.
        CHECK_AT(c.line, Exists(quick) && ReadBytes(quick) != "earlier quick launch shortcut");
        CHECK_AT(c.line, Exists(DesktopLink()));
    }
    RemoveTestShortcuts();
}

// Windows 7 makes "User Pinned\TaskBar" during the user's first pin: the
// folder is looked for after the pin, and the shell's copy there is replaced
// by the installer's own shortcut.
TEST(ThePinnedCopyIsWrittenAfterThePinIntoTheFolderThePinMade) {
    for (const WindowsVersion version : {WindowsVersion{6, 1}, WindowsVersion{0, 0}}) {
        installManifest.shortcutName = kTestShortcutName;
        lstrcpyA(installManifest.installDir, "C:\\kelvor-pin-test");
        RemoveTestShortcuts();
        RemoveTaskbarFolder();
        runningVersion = version;
        calls.clear();
        pinMakesTaskbarFolder = true;
        CreateDesktopIcons(kRecorded);
        pinMakesTaskbarFolder = false;
        CHECK(VerbsRun() == std::vector<std::wstring>{L"taskbarpin " + QuickLink()});
        CHECK(PinnedState() == Pinned::Ours);
    }
    RemoveTestShortcuts();
}

TEST(TheUninstallerUnpinsOnlyWhereThePinVerbsExistAndRemovesTheFilesEverywhere) {
    const std::wstring quick = QuickLink();
    const std::wstring pinned = PinnedLink();
    struct Case { int line; WindowsVersion version; std::vector<std::wstring> verbs; };
    const Case cases[] = {
        {__LINE__, {6, 1}, {L"taskbarunpin " + quick, L"taskbarunpin " + pinned}},
        {__LINE__, {6, 2}, {L"taskbarunpin " + quick, L"taskbarunpin " + pinned}},
        {__LINE__, {10, 0}, {}},
    };
    for (const Case& c : cases) {
        Install({6, 1}, false);  // both files made
        CHECK_AT(c.line, Exists(quick) && Exists(pinned));
        runningVersion = c.version;
        calls.clear();
        RemovalOutcome outcome;
        RemoveShortcuts(kTestShortcutFile, L"pin-test-group", outcome, kRecorded);
        CHECK_AT(c.line, VerbsRun() == c.verbs);
        CHECK_AT(c.line, AllQuietAndHidden());
        CHECK_AT(c.line, !Exists(quick) && !Exists(pinned) && !Exists(DesktopLink()));
        CHECK_AT(c.line, outcome.Complete());
    }
    RemoveTestShortcuts();
}
