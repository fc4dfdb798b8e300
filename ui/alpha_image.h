#pragma once
// A picture with transparency laid over the exact piece of the page background
// under it (skin 201), or over the flat grey of the web page dialog when the
// window name is "237237237". Painted opaque, so it cannot be told from the
// page around its picture.

#include "platform/image.h"
#include "platform/surface.h"
#include "platform/window_impl.h"

class CAlphaImage : public CWindowImpl<CAlphaImage, CStatic> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorAlphaImage", L"STATIC")

    HWND Create(HWND parent, RECT rect, const wchar_t* windowName, DWORD style, DWORD exStyle, int id,
                int imageNumber);

    BEGIN_MSG_MAP(CAlphaImage)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    void ComposeFace();
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    CImage picture;
    CImage background;
    CSurface face;
    int imageNumber = 0;
    int width = 0;
    int height = 0;
    bool flat = false;
};
