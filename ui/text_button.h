#pragma once
// Text links: a fixed text composed once on one face; a release over the link
// notifies the parent. CTextButton is the licence link of the welcome page,
// CMyNormalTextButton the refresh link of the grey web page dialog.

#include "platform/surface.h"
#include "platform/window_impl.h"

struct TextLinkLook {
    COLORREF canvas;
    const wchar_t* face;
    COLORREF text;
    const wchar_t* caption;
};

void ComposeTextLinkFace(HWND window, CSurface& face, int width, int height, const TextLinkLook& look);

template <class T>
class CTextLinkImpl : public CWindowImpl<T, CStatic> {
public:
    HWND Create(HWND parent, RECT rect, const wchar_t* windowName, DWORD style, DWORD exStyle, int id) {
        if (!CWindowImpl<T, CStatic>::Create(parent, rect, windowName, style, exStyle, id)) return nullptr;
        controlId = id;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        ComposeTextLinkFace(this->hwnd, face, width, height, T::kLook);
        // Filled like a picture button's, but the link has no hover look and never arms it.
        tracking = {sizeof(tracking), TME_HOVER | TME_LEAVE, this->hwnd, 1};
        state = 0;
        return this->hwnd;
    }

    BEGIN_MSG_MAP(CTextLinkImpl)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    void Repaint() {
        HDC dc = GetDC(this->hwnd);
        face.KeyedCopyTo(dc);
        ReleaseDC(this->hwnd, dc);
    }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 0;
    }
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&) {
        state = 1;
        return 0;
    }
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
        state = 0;
        Repaint();
        return 0;
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
        state = 1;
        Repaint();
        PostMessageA(this->GetParent(), WM_LBUTTONUP, 0, controlId);  // the click notification
        return 0;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(this->hwnd, &paint);
        face.KeyedCopyTo(dc);
        EndPaint(this->hwnd, &paint);
        return 0;
    }

    CSurface face;
    TRACKMOUSEEVENT tracking = {};
    int controlId = 0;
    int state = 0;
    int width = 0;
    int height = 0;
};

class CTextButton : public CTextLinkImpl<CTextButton> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorTextButton", L"STATIC")
    static const TextLinkLook kLook;
};

class CMyNormalTextButton : public CTextLinkImpl<CMyNormalTextButton> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorNormalTextButton", L"STATIC")
    static const TextLinkLook kLook;
};
