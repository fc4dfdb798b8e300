#pragma once
// The message loop of one thread, with message filters (asked newest first
// before a message is dispatched) and idle handlers (run when the queue is
// empty). A loop registers itself with the application module while it runs.

#include <windows.h>

#include <vector>

class CMessageFilter {
public:
    // True when the filter consumed the message.
    virtual bool PreTranslateMessage(MSG* message) = 0;

protected:
    ~CMessageFilter() = default;
};

class CIdleHandler {
public:
    // True to be called again before the next message arrives.
    virtual bool OnIdle() = 0;

protected:
    ~CIdleHandler() = default;
};

class CMessageLoop {
public:
    CMessageLoop() = default;
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    void AddMessageFilter(CMessageFilter* filter) { filters.push_back(filter); }
    bool RemoveMessageFilter(CMessageFilter* filter);
    void AddIdleHandler(CIdleHandler* handler) { idleHandlers.push_back(handler); }
    bool RemoveIdleHandler(CIdleHandler* handler);

    // Runs until WM_QUIT; returns its exit code.
    int Run();

    bool PreTranslateMessage(MSG* message);
    bool OnIdle();

private:
    static bool IsIdleMessage(const MSG& message);

    std::vector<CMessageFilter*> filters;
    std::vector<CIdleHandler*> idleHandlers;
};
