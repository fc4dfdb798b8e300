#include "ui/control_rect.h"

RECT RectInParent(HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    HWND parent = GetParent(control);
    POINT topLeft = {rect.left, rect.top};
    POINT bottomRight = {rect.right, rect.bottom};
    if (ScreenToClient(parent, &topLeft)) ScreenToClient(parent, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}
