#pragma once
// A thin view of a window handle with the calls the skin and the pages use.
// It owns nothing: copying it copies the handle.

#include <windows.h>

class CWindow {
public:
    CWindow(HWND window = nullptr) : hwnd(window) {}

    operator HWND() const { return hwnd; }
    bool IsWindow() const { return hwnd && ::IsWindow(hwnd); }

    HWND GetParent() const { return ::GetParent(hwnd); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(hwnd); }
    bool ShowWindow(int command) { return ::ShowWindow(hwnd, command) != FALSE; }
    bool IsWindowVisible() const { return ::IsWindowVisible(hwnd) != FALSE; }
    bool DestroyWindow() { return ::DestroyWindow(hwnd) != FALSE; }
    bool MoveWindow(int x, int y, int width, int height, bool repaint = true) {
        return ::MoveWindow(hwnd, x, y, width, height, repaint) != FALSE;
    }
    bool SetWindowPos(HWND after, int x, int y, int width, int height, UINT flags) {
        return ::SetWindowPos(hwnd, after, x, y, width, height, flags) != FALSE;
    }
    RECT GetClientRect() const {
        RECT rect = {};
        ::GetClientRect(hwnd, &rect);
        return rect;
    }
    RECT GetWindowRect() const {
        RECT rect = {};
        ::GetWindowRect(hwnd, &rect);
        return rect;
    }
    bool Invalidate(bool erase = true) { return ::InvalidateRect(hwnd, nullptr, erase) != FALSE; }
    bool UpdateWindow() { return ::UpdateWindow(hwnd) != FALSE; }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(hwnd, message, wParam, lParam);
    }
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(hwnd, message, wParam, lParam) != FALSE;
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds) { return ::SetTimer(hwnd, id, milliseconds, nullptr); }
    bool KillTimer(UINT_PTR id) { return ::KillTimer(hwnd, id) != FALSE; }
    LONG_PTR GetExStyle() const { return ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE); }
    void SetExStyle(LONG_PTR exStyle) { ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle); }

    HWND hwnd;
};

// The system static control: the base every skinned control superclasses.
template <class TBase>
class CStaticT : public TBase {
public:
    CStaticT(HWND window = nullptr) : TBase(window) {}
    static const wchar_t* GetWndClassName() { return L"STATIC"; }
};
using CStatic = CStaticT<CWindow>;

// Default styles of a window class, used when a creator passes none.
template <DWORD TStyle, DWORD TExStyle = 0>
class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD style) { return style == 0 ? TStyle : style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? TExStyle : exStyle; }
};

using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>;
