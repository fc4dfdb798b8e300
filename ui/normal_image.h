#pragma once
// An opaque picture shown through the white key. The owner creates the window,
// sets the picture number and size, then calls Compose.

#include "platform/surface.h"
#include "platform/window_impl.h"

class CNormalImage : public CWindowImpl<CNormalImage, CStatic> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorNormalImage", L"STATIC")

    void SetPicture(int number, int pictureWidth, int pictureHeight) {
        imageNumber = number;
        width = pictureWidth;
        height = pictureHeight;
    }
    void Compose();

    BEGIN_MSG_MAP(CNormalImage)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    CSurface face;
    int imageNumber = 0;
    int width = 0;
    int height = 0;
};
