#pragma once
// Picture button: a frame strip with the normal frame at the left and the
// hover frame next to it, each as wide as the button. The faces are composed
// once, on white, and every paint copies one of them keyed on white, so the
// page shows through the transparent parts of the picture.

#include "platform/surface.h"
#include "platform/window_impl.h"

class CPngButton : public CWindowImpl<CPngButton, CStatic> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorPngButton", L"STATIC")

    HWND Create(HWND parent, RECT rect, const wchar_t* windowName, DWORD style, DWORD exStyle, int id,
                int imageNumber);
    int State() const { return state; }  // 0 normal, 1 hover

    BEGIN_MSG_MAP(CPngButton)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    void ComposeFaces();
    void SetState(int newState);
    void PaintFace(HDC dc) const;

    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    CSurface faces[2];  // 0 normal, 1 hover
    TRACKMOUSEEVENT tracking = {};
    int imageNumber = 0;
    int controlId = 0;
    int state = 0;
    int width = 0;
    int height = 0;
};
