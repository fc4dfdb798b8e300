#include "platform/browser_host.h"

#include <ole2.h>
#include <oleidl.h>

#include "platform/app_module.h"

namespace {

// The host's side of the control: its client site, the in-place site and the
// frame the control asks for while it is active. One object per host window,
// created with the window; the window holds one reference and drops it after
// its last message, the control holds its own until SetClientSite(nullptr).
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    explicit BrowserSite(HWND window) : host(window) {}
    BrowserSite(const BrowserSite&) = delete;
    BrowserSite& operator=(const BrowserSite&) = delete;

    bool CreateControl(const wchar_t* address);
    void TearDown();
    void Resize();
    bool ForwardMessage(MSG* message);

    IUnknown* Control() const { return control; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return left;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (the base of both the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* window) override {
        *window = host;
        return host ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return host ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
        if (inPlaceObject) inPlaceObject->SetObjectRects(rect, rect);
        return S_OK;
    }

    // IOleInPlaceUIWindow: the host has no tool space to give.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

    // IOleInPlaceFrame: no menus, no status line, no accelerators of its own.
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    ~BrowserSite() = default;

    HWND host;
    LONG references = 1;
    IUnknown* control = nullptr;
    IOleObject* oleObject = nullptr;
    IOleInPlaceObject* inPlaceObject = nullptr;
};

STDMETHODIMP BrowserSite::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
        *object = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
        *object = static_cast<IOleInPlaceFrame*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
    if (!frame || !document || !position || !clip) return E_POINTER;
    *frame = this;
    AddRef();
    *document = nullptr;  // the frame is the only UI window
    GetClientRect(host, position);
    *clip = *position;
    if (frameInfo) {
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = GetAncestor(host, GA_ROOT);
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

bool BrowserSite::CreateControl(const wchar_t* address) {
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&oleObject)))) {
        oleObject = nullptr;
        return false;
    }
    oleObject->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&control));
    oleObject->SetClientSite(this);
    RECT area = {};
    GetClientRect(host, &area);
    oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, host, &area);
    if (FAILED(oleObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlaceObject))))
        inPlaceObject = nullptr;
    if (address && address[0]) {
        IWebBrowser2* browser = nullptr;
        if (SUCCEEDED(oleObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) {
            BSTR url = SysAllocString(address);
            VARIANT none;
            VariantInit(&none);
            browser->Navigate(url, &none, &none, &none, &none);
            SysFreeString(url);
            browser->Release();
        }
    }
    return true;
}

// Deactivate, close, cut the control off from its site, then let go of it.
void BrowserSite::TearDown() {
    if (inPlaceObject) {
        inPlaceObject->InPlaceDeactivate();
        inPlaceObject->Release();
        inPlaceObject = nullptr;
    }
    if (oleObject) {
        oleObject->Close(OLECLOSE_NOSAVE);
        oleObject->SetClientSite(nullptr);
        oleObject->Release();
        oleObject = nullptr;
    }
    if (control) {
        control->Release();
        control = nullptr;
    }
    host = nullptr;
}

void BrowserSite::Resize() {
    if (!inPlaceObject) return;
    RECT area = {};
    GetClientRect(host, &area);
    inPlaceObject->SetObjectRects(&area, &area);
}

bool BrowserSite::ForwardMessage(MSG* message) {
    if (!control || !message) return false;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(control->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)))) return false;
    const bool taken = active->TranslateAccelerator(message) == S_OK;
    active->Release();
    return taken;
}

// The message ForwardMessageTo is handing over on this thread, if any.
thread_local MSG* forwarding = nullptr;

BrowserSite* SiteOf(HWND window) { return reinterpret_cast<BrowserSite*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

LRESULT CALLBACK BrowserHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    BrowserSite* site = SiteOf(window);
    switch (message) {
        case WM_CREATE: {
            // The browser's clipboard and drag and drop need OLE on this thread;
            // the thread keeps it for its lifetime.
            OleInitialize(nullptr);
            site = new BrowserSite(window);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site));
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            site->CreateControl(create->lpszName);
            return 0;
        }
        case WM_SIZE:
            if (site) site->Resize();
            return 0;
        case kForwardMessage: {
            MSG* message = reinterpret_cast<MSG*>(lParam);
            return message && message == forwarding && site && site->ForwardMessage(message) ? 1 : 0;
        }
        case WM_ERASEBKGND:
            return site && site->Control() ? 1 : DefWindowProcW(window, message, wParam, lParam);
        case WM_DESTROY:
            if (site) site->TearDown();
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            if (site) site->Release();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ForwardMessageTo(HWND window, MSG* message) {
    MSG* outer = forwarding;
    forwarding = message;
    const LRESULT answer = SendMessageW(window, kForwardMessage, 0, reinterpret_cast<LPARAM>(message));
    forwarding = outer;
    return answer;
}

bool RegisterBrowserHostClass() {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(appModule.GetModuleInstance(), kBrowserHostClass, &existing)) return true;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = BrowserHostProc;
    windowClass.hInstance = appModule.GetModuleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kBrowserHostClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

IUnknown* BrowserHostControlTemp(HWND host) {
    wchar_t className[32] = {};
    if (!IsWindow(host) || !GetClassNameW(host, className, 32) || lstrcmpW(className, kBrowserHostClass) != 0)
        return nullptr;  // only our own host keeps a site in its user data
    BrowserSite* site = SiteOf(host);
    return site ? site->Control() : nullptr;
}

IWebBrowser2* BrowserHostWebBrowser(HWND host) {
    IUnknown* control = BrowserHostControlTemp(host);
    IWebBrowser2* browser = nullptr;
    if (!control || FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return nullptr;
    return browser;
}
