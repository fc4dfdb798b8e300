#pragma once
// The wizard's own window messages and the standard messages it uses with a
// meaning of its own (plain numbers in the WM_USER range, none registered).
// The click notification is in ui/click_notification.h and the progress
// notice, MSG_INSTALL_PROGRESS (11226), in wizard/progress_listeners.h.

#include <windows.h>

// The verification page reports success, or the user confirmed quitting there.
constexpr UINT MSG_VERIFY_PASSED = 4001;
constexpr UINT MSG_VERIFY_QUIT = 4002;

// Another program subscribes or unsubscribes the window in wParam to progress notices.
constexpr UINT MSG_ADD_LISTENER = 11224;
constexpr UINT MSG_REMOVE_LISTENER = 11225;

// SHOW_FROM_CUSTOM_PAGE: WM_SHOWWINDOW with this wParam, posted by the custom
// page's back button; lParam packs the custom page's top-left corner
// (PackCustomPagePosition in wizard/welcome_rules.h).
constexpr UINT SHOW_FROM_CUSTOM_PAGE = WM_SHOWWINDOW;

// Other programs find the welcome page by this property on a top-level window;
// its value is the page's own handle.
inline constexpr wchar_t kInstallerWindowProperty[] = L"{C1C34E82-35D5-4AE9-B1E5-5CBA8903B15E}";
