#include "platform/message_loop.h"

#include <algorithm>

#include "platform/app_module.h"

namespace {

template <class T>
bool RemoveFrom(std::vector<T*>& list, T* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

bool CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) { return RemoveFrom(filters, filter); }

bool CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) { return RemoveFrom(idleHandlers, handler); }

bool CMessageLoop::PreTranslateMessage(MSG* message) {
    // Newest first; a copy, so a filter may remove itself while it runs.
    const std::vector<CMessageFilter*> asked(filters.rbegin(), filters.rend());
    for (CMessageFilter* filter : asked)
        if (filter->PreTranslateMessage(message)) return true;
    return false;
}

bool CMessageLoop::OnIdle() {
    bool again = false;
    const std::vector<CIdleHandler*> handlers = idleHandlers;
    for (CIdleHandler* handler : handlers) again = handler->OnIdle() || again;
    return again;
}

// Mouse moves and the caret's blink would run the idle handlers without end.
bool CMessageLoop::IsIdleMessage(const MSG& message) {
    return message.message != WM_MOUSEMOVE && message.message != WM_NCMOUSEMOVE && message.message != WM_PAINT &&
           message.message != 0x0118;  // WM_SYSTIMER, the caret blink
}

int CMessageLoop::Run() {
    const bool registered = appModule.AddMessageLoop(this);
    MSG message = {};
    bool idle = true;
    for (;;) {
        while (idle && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) idle = OnIdle();
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) break;
        if (!PreTranslateMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (IsIdleMessage(message)) idle = true;
    }
    if (registered) appModule.RemoveMessageLoop();
    return static_cast<int>(message.wParam);
}
