#include "platform/browser_document.h"

#include <mshtml.h>

namespace {

// Releases a COM pointer when it goes out of scope.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (pointer) pointer->Release();
    }
    T** Out() { return &pointer; }
    void** OutVoid() { return reinterpret_cast<void**>(&pointer); }
    T* operator->() const { return pointer; }
    T* Get() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    T* pointer = nullptr;
};

// A BSTR freed when it goes out of scope.
class ScopedBstr {
public:
    explicit ScopedBstr(const wchar_t* text) : text(SysAllocString(text)) {}
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    ~ScopedBstr() { SysFreeString(text); }
    BSTR Get() const { return text; }

private:
    BSTR text;
};

}  // namespace

bool ReadBodyHtml(IDispatch* browserObject, std::wstring& html) {
    if (!browserObject) return false;
    ComPtr<IWebBrowser2> browser;
    if (FAILED(browserObject->QueryInterface(IID_IWebBrowser2, browser.OutVoid()))) return false;
    ComPtr<IDispatch> documentObject;
    if (FAILED(browser->get_Document(documentObject.Out())) || !documentObject) return false;
    ComPtr<IHTMLDocument2> document;
    if (FAILED(documentObject->QueryInterface(IID_IHTMLDocument2, document.OutVoid()))) return false;
    ComPtr<IHTMLElement> body;
    if (FAILED(document->get_body(body.Out())) || !body) return false;
    BSTR text = nullptr;
    if (FAILED(body->get_innerHTML(&text))) return false;
    html.assign(text ? text : L"", text ? SysStringLen(text) : 0);
    SysFreeString(text);
    return true;
}

bool DocumentHasElement(IWebBrowser2* browser, const wchar_t* id) {
    if (!browser) return false;
    ComPtr<IDispatch> documentObject;
    if (FAILED(browser->get_Document(documentObject.Out())) || !documentObject) return false;
    ComPtr<IHTMLDocument3> document;
    if (FAILED(documentObject->QueryInterface(IID_IHTMLDocument3, document.OutVoid()))) return false;
    ScopedBstr name(id);
    ComPtr<IHTMLElement> element;
    return SUCCEEDED(document->getElementById(name.Get(), element.Out())) && element;
}

bool IsSameBrowser(IDispatch* object, IWebBrowser2* browser) {
    if (!object || !browser) return false;
    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    if (FAILED(object->QueryInterface(IID_IUnknown, first.OutVoid())) ||
        FAILED(browser->QueryInterface(IID_IUnknown, second.OutVoid())))
        return false;
    return first.Get() == second.Get();
}

bool NavigateTo(IWebBrowser2* browser, const wchar_t* address) {
    if (!browser) return false;
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(address);
    VARIANT none;
    VariantInit(&none);
    const HRESULT result = browser->Navigate2(&url, &none, &none, &none, &none);
    VariantClear(&url);
    return SUCCEEDED(result);
}
