#pragma once
// The progress page's big percentage: digits drawn over the piece of the page
// background under the control, which it keeps for its whole life so that each
// new value only copies and draws, never decodes.

#include "platform/image.h"
#include "platform/surface.h"
#include "platform/window_impl.h"

class CPercentStatic : public CWindowImpl<CPercentStatic, CStatic> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorPercentStatic", L"STATIC")

    // Shows the value at once, ending at the same right edge for 1 to 3 digits.
    void SetPercent(int value);

    BEGIN_MSG_MAP(CPercentStatic)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    RECT position = {};
    CSurface face;
    CImage background;
    HFONT digitsFont = nullptr;
    int width = 0;
    int height = 0;
    wchar_t text[16] = L"";

public:
    ~CPercentStatic() override;
};
