#pragma once
// Shell link files for the client: the all-users start-menu group, and the
// Quick Launch, taskbar and all-users desktop shortcuts. Every client shortcut
// passes "-e=" and a number that tells the client how it was started.

#include <string>

#include "engine/shortcut_places.h"
#include "engine/taskbar_pins.h"

// Makes or overwrites one shortcut; its working folder is the target's folder.
// arguments may be null. A failure leaves no file and is not reported.
void CreateShellShortcut(const wchar_t* targetPath, const wchar_t* linkPath, const wchar_t* arguments);

// The same shortcut written as name into a held folder, replacing what is
// there as a name: never through a link.
void CreateShortcutIn(const HeldFolder& folder, const wchar_t* name, const wchar_t* targetPath,
                      const wchar_t* arguments);

void CreateStartMenuGroup();
// The Quick Launch shortcut, pinned to the taskbar where the system has the
// pin verbs (with the pinned copy made the installer's own), and the desktop
// shortcut; an earlier installation's are unpinned and replaced.
void CreateDesktopIcons(const TaskbarPinCalls& pins = kSystemTaskbarPinCalls);

// COM started on this thread and the shell's link object loaded, from the
// pause on, so that the shortcut steps later find both ready (their own
// starts of COM then only count up); both end with this object.
class ShellLinkReady {
public:
    ShellLinkReady();
    ~ShellLinkReady();
    ShellLinkReady(const ShellLinkReady&) = delete;
    ShellLinkReady& operator=(const ShellLinkReady&) = delete;

private:
    long com;      // HRESULT of CoInitializeEx
    void* link;    // IShellLinkW*, kept so that its library stays loaded
};
