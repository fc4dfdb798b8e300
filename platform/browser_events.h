#pragma once
// The web browser's events as the pages need them: a sink for the browser's
// default event interface (DWebBrowserEvents2) that passes on DocumentComplete
// (DISPID 259) and NavigateError (DISPID 271) and ignores every other event.

#include <windows.h>

#include <exdisp.h>

class BrowserEventListener {
public:
    // browser: the browser object whose document completed (the top-level
    // browser or a frame's); address: the address it completed.
    virtual void OnDocumentComplete(IDispatch* browser, const wchar_t* address) = 0;
    // browser: the browser object (top-level or a frame's) whose navigation
    // failed; the browser shows its own error page in its place next.
    virtual void OnNavigateError(IDispatch* browser) = 0;

protected:
    ~BrowserEventListener() = default;
};

// An event sink owned by the window that listens. Its reference count only
// tracks the browser's references; the owner disconnects it before it goes.
class CBrowserEventSink : public IDispatch {
public:
    explicit CBrowserEventSink(BrowserEventListener& listener) : listener(listener) {}
    CBrowserEventSink(const CBrowserEventSink&) = delete;
    CBrowserEventSink& operator=(const CBrowserEventSink&) = delete;
    ~CBrowserEventSink() { Disconnect(); }

    // Advises the control's connection point for DWebBrowserEvents2.
    bool Connect(IUnknown* control);
    void Disconnect();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references); }
    STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&references); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                        UINT*) override;

private:
    BrowserEventListener& listener;
    LONG references = 0;
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
};
