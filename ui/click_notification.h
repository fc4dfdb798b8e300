#pragma once
// How a skinned control tells its parent about a click.

#include <windows.h>

// The click notification reuses WM_LBUTTONUP: wParam 0, lParam the control id.
// Posted, so the parent handles it after the control has repainted.
inline void PostClickNotification(HWND control, int id) { PostMessageA(GetParent(control), WM_LBUTTONUP, 0, id); }

// True when a parent's WM_LBUTTONUP is a control's click notification for `id`.
inline bool IsClickNotification(WPARAM wParam, LPARAM lParam, int id) { return wParam == 0 && lParam == id; }
