#pragma once
// The child windows of a page or dialog, as the Windows tests look at them.

#include <windows.h>

#include <string>
#include <vector>

struct ChildWindow {
    std::wstring className;
    std::wstring name;  // the window text
    int id;
    RECT rect;  // in the parent's client coordinates
    // The style bit: a hidden parent makes every child invisible whatever its own state.
    bool visible;
};

// In the system's order, which for controls that never change their z-order is
// the order they were created in.
inline std::vector<ChildWindow> ChildWindowsOf(HWND parent) {
    std::vector<ChildWindow> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {}, name[256] = {};
        GetClassNameW(child, className, 64);
        GetWindowTextW(child, name, 256);
        RECT rect = {};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        children.push_back({className, name, GetDlgCtrlID(child), rect,
                            (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0});
    }
    return children;
}

inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
