#pragma once
// Where a control sits in its parent's client area: the controls that carry a
// piece of the page background under them copy it from this position.

#include <windows.h>

// The window rectangle in the parent's client coordinates; the bottom-right
// corner is converted only when the top-left conversion succeeded.
RECT RectInParent(HWND control);
