#pragma once
// What the pages ask of the web browser and its documents: navigation, the
// body of a completed document, and an element looked up by id. Every failure
// of the browser's calls is reported as false.

#include <windows.h>

#include <exdisp.h>

#include <string>

// The body HTML of the document shown by a browser object (top-level or
// frame). False when the object is no browser, has no document or no body, or
// the text cannot be read; an empty body gives true and an empty text.
bool ReadBodyHtml(IDispatch* browser, std::wstring& html);

// Whether the browser's current top-level document holds an element with that id.
bool DocumentHasElement(IWebBrowser2* browser, const wchar_t* id);

// Whether an event's browser object is that browser (COM identity), not a frame's.
bool IsSameBrowser(IDispatch* object, IWebBrowser2* browser);

// Navigate2 to the address, with no flags, target frame, post data or headers.
bool NavigateTo(IWebBrowser2* browser, const wchar_t* address);
