#include "ui/window_effects.h"

void SetCutCornerRegion(HWND window, const PixelPoint (&outline)[kCutCornerPointCount]) {
    POINT points[kCutCornerPointCount];
    for (int i = 0; i < kCutCornerPointCount; ++i) points[i] = {outline[i].x, outline[i].y};
    HRGN region = CreatePolygonRgn(points, kCutCornerPointCount, WINDING);
    if (region && !SetWindowRgn(window, region, FALSE)) DeleteObject(region);
}

void AddLayeredStyle(HWND window) {
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
}

void AddAppWindowStyle(HWND window) {
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_APPWINDOW);
}

void CWindowFade::Start(HWND window, UINT_PTR timerId, UINT interval) {
    counter = 0;
    SetTimer(window, timerId, interval, nullptr);
}

bool CWindowFade::Step(HWND window, FadeSequence sequence) {
    SetLayeredWindowAttributes(window, 0, FadeAlpha(sequence, counter), LWA_ALPHA);
    ++counter;
    return FadeEnded(counter);
}

void BeginWindowDrag(HWND window, LPARAM position) { PostMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, position); }

namespace {

PixelRect ToPixelRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// A child window centres inside its parent's client area.
bool ChildPlacement(HWND window, HWND reference, PixelRect& referenceRect, PixelRect& area) {
    HWND parent = GetParent(window);
    RECT client;
    GetClientRect(parent, &client);
    area = ToPixelRect(client);
    RECT referenceClient;
    GetClientRect(reference, &referenceClient);
    MapWindowPoints(reference, parent, reinterpret_cast<POINT*>(&referenceClient), 2);
    referenceRect = ToPixelRect(referenceClient);
    return true;
}

// A pop-up centres inside the work area of the monitor nearest its reference.
bool PopupPlacement(HWND window, HWND reference, PixelRect& referenceRect, PixelRect& area) {
    const bool usable = reference && IsWindowVisible(reference) && !IsIconic(reference);
    HMONITOR monitor = MonitorFromWindow(usable ? reference : window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return false;
    area = ToPixelRect(info.rcWork);
    if (!usable) {
        referenceRect = area;
        return true;
    }
    RECT rect;
    GetWindowRect(reference, &rect);
    referenceRect = ToPixelRect(rect);
    return true;
}

}  // namespace

void CentreWindow(HWND window, HWND reference) {
    const bool child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
    if (!reference) reference = child ? GetParent(window) : GetWindow(window, GW_OWNER);
    PixelRect referenceRect = {}, area = {};
    const bool placed = child ? ChildPlacement(window, reference, referenceRect, area)
                              : PopupPlacement(window, reference, referenceRect, area);
    if (!placed) return;
    RECT own;
    GetWindowRect(window, &own);
    const PixelPoint at =
        CentredPosition(own.right - own.left, own.bottom - own.top, referenceRect, area);
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
