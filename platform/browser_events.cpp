#include "platform/browser_events.h"

#include <exdispid.h>
#include <ocidl.h>

namespace {

// Event arguments come last to first; a by-reference VARIANT is followed to its value.
const VARIANT* Argument(const DISPPARAMS* parameters, UINT index) {
    if (!parameters || index >= parameters->cArgs) return nullptr;
    const VARIANT* value = &parameters->rgvarg[parameters->cArgs - 1 - index];
    if (value->vt == (VT_VARIANT | VT_BYREF)) value = value->pvarVal;
    return value;
}

}  // namespace

bool CBrowserEventSink::Connect(IUnknown* control) {
    Disconnect();
    if (!control) return false;
    IConnectionPointContainer* container = nullptr;
    if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return false;
    const HRESULT found = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
    container->Release();
    if (FAILED(found)) {
        point = nullptr;
        return false;
    }
    if (FAILED(point->Advise(static_cast<IDispatch*>(this), &cookie))) {
        point->Release();
        point = nullptr;
        cookie = 0;
        return false;
    }
    return true;
}

void CBrowserEventSink::Disconnect() {
    if (!point) return;
    point->Unadvise(cookie);
    point->Release();
    point = nullptr;
    cookie = 0;
}

STDMETHODIMP CBrowserEventSink::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CBrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                       UINT*) {
    if (id != DISPID_DOCUMENTCOMPLETE && id != DISPID_NAVIGATEERROR) return S_OK;
    // Both events name the browser object first.
    const VARIANT* browser = Argument(parameters, 0);
    if (!browser) return S_OK;
    IDispatch* subject = browser->vt == VT_DISPATCH ? browser->pdispVal : nullptr;
    if (id == DISPID_NAVIGATEERROR) {
        listener.OnNavigateError(subject);
        return S_OK;
    }
    const VARIANT* address = Argument(parameters, 1);
    if (!address) return S_OK;
    const wchar_t* text = address->vt == VT_BSTR && address->bstrVal ? address->bstrVal : L"";
    listener.OnDocumentComplete(subject, text);
    return S_OK;
}
