#pragma once
// A text label on the flat grey of the web page dialog, drawn on every paint;
// line feeds break lines, text beyond the rectangle is clipped.

#include <string>

#include "platform/window_impl.h"

class CMyStaticCtrl : public CWindowImpl<CMyStaticCtrl, CStatic> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorStaticLabel", L"STATIC")

    HWND Create(HWND parent, RECT rect, const wchar_t* label, DWORD style, DWORD exStyle, int size,
                COLORREF colour);

    BEGIN_MSG_MAP(CMyStaticCtrl)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    COLORREF textColour = 0;
    int fontHeight = 0;
    int width = 0;
    int height = 0;
    std::wstring text;
};
