#pragma once
// Message maps: a class lists the messages it handles between BEGIN_MSG_MAP and
// END_MSG_MAP; the framework asks the map first and passes everything it leaves
// unhandled to the window's default procedure. A handler clears `handled` to
// pass a message on after acting on it.
//
//   LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

#include <windows.h>

class CMessageMap {
public:
    virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId = 0) = 0;

protected:
    ~CMessageMap() = default;
};

#define BEGIN_MSG_MAP(theClass)                                                                         \
public:                                                                                                 \
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, \
                              DWORD mapId = 0) override {                                               \
        BOOL handled = TRUE;                                                                            \
        (void)window;                                                                                   \
        (void)handled;                                                                                  \
        if (mapId != 0) return false;

#define MESSAGE_HANDLER(msg, handler)                              \
    if (message == (msg)) {                                        \
        handled = TRUE;                                            \
        result = handler(message, wParam, lParam, handled);        \
        if (handled) return true;                                  \
    }

#define MESSAGE_RANGE_HANDLER(first, last, handler)                \
    if (message >= (first) && message <= (last)) {                \
        handled = TRUE;                                            \
        result = handler(message, wParam, lParam, handled);        \
        if (handled) return true;                                  \
    }

// Lets a member (a mix-in with its own map) see the message too.
#define CHAIN_MSG_MAP_MEMBER(member) \
    if ((member).ProcessWindowMessage(window, message, wParam, lParam, result)) return true;

#define END_MSG_MAP() \
    return false;     \
    }
