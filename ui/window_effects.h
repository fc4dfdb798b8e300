#pragma once
// Effects the wizard's borderless windows share: cut-corner regions, layered
// fades stepped by timers, dragging by the window's own surface, and centring.

#include <windows.h>

#include "ui/fade_steps.h"
#include "ui/window_geometry.h"

// Gives the window the outline as a polygon region (the system owns it afterwards).
void SetCutCornerRegion(HWND window, const PixelPoint (&outline)[kCutCornerPointCount]);

// Adds WS_EX_LAYERED when it is missing; the window shows nothing until its first alpha.
void AddLayeredStyle(HWND window);

// Adds WS_EX_APPWINDOW, so that the window has a taskbar button of its own
// although its owner (a page that has been hidden) has none. Call before the
// window is first shown: the taskbar reads the style then.
void AddAppWindowStyle(HWND window);

// The fade state of one window: one counter that every fade timer of the window
// steps. A window starts a fade with Start and passes each of its fade timers'
// WM_TIMER to Step; when Step returns true the fade is over and the window runs
// that fade's end action (stop the timer, hide, open the next page, ...).
class CWindowFade {
public:
    void Start(HWND window, UINT_PTR timerId, UINT interval);
    // Sets the alpha for the current count, counts; true after the 18th tick.
    bool Step(HWND window, FadeSequence sequence);
    int Counter() const { return counter; }

private:
    int counter = 0;
};

// Lets the system move the window with the pointer from a press on its own
// surface (a press on a control that takes mouse input never gets here).
// Call from WM_LBUTTONDOWN and leave the message unhandled.
void BeginWindowDrag(HWND window, LPARAM position);

// Centres the window on the reference (or, with none, on its parent for a child
// window and its owner otherwise), inside the parent's client area for a child
// window or the nearest monitor's work area for a pop-up.
void CentreWindow(HWND window, HWND reference = nullptr);
