#pragma once
// Check boxes: the tick picture (skin 208: frame 0 clear, frame 1 ticked) and
// a label, composed once per state. Every box starts ticked; each release of
// the left button over it flips the state and notifies the parent, which reads
// State() when it needs it. CCheckButton is the light box on the pages (keyed
// on white); CCheckButton2 the dark box of the post-install dialog (opaque).

#include "platform/surface.h"
#include "platform/window_impl.h"

struct CheckBoxLook {
    COLORREF canvas;
    int tickTop;
    COLORREF text;
    bool transparentText;  // otherwise the glyph cells are filled white first
    bool keyedPaint;
};

// Composes the two faces (0 clear, 1 ticked) of a check box.
void ComposeCheckBoxFaces(HWND window, CSurface (&faces)[2], int width, int height, const wchar_t* label,
                          const CheckBoxLook& look);

template <class T>
class CCheckBoxImpl : public CWindowImpl<T, CStatic> {
public:
    HWND Create(HWND parent, RECT rect, const wchar_t* windowName, DWORD style, DWORD exStyle, int id,
                const wchar_t* label) {
        if (!CWindowImpl<T, CStatic>::Create(parent, rect, windowName, style, exStyle, id)) return nullptr;
        controlId = id;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        ComposeCheckBoxFaces(this->hwnd, faces, width, height, label, T::kLook);
        state = 1;
        return this->hwnd;
    }
    int State() const { return state; }  // 1 ticked, 0 clear

    BEGIN_MSG_MAP(CCheckBoxImpl)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    void PaintFace(HDC dc) const {
        const CSurface& face = faces[state == 1 ? 1 : 0];
        if (T::kLook.keyedPaint)
            face.KeyedCopyTo(dc);
        else
            face.CopyTo(dc);
    }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 0;
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
        state = 1 - state;
        HDC dc = GetDC(this->hwnd);
        PaintFace(dc);
        ReleaseDC(this->hwnd, dc);
        PostMessageA(this->GetParent(), WM_LBUTTONUP, 0, controlId);  // the click notification
        return 0;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(this->hwnd, &paint);
        PaintFace(dc);
        EndPaint(this->hwnd, &paint);
        return 0;
    }

    CSurface faces[2];
    int controlId = 0;
    int state = 0;
    int width = 0;
    int height = 0;
};

class CCheckButton : public CCheckBoxImpl<CCheckButton> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorCheckButton", L"STATIC")
    static const CheckBoxLook kLook;
};

class CCheckButton2 : public CCheckBoxImpl<CCheckButton2> {
public:
    DECLARE_WND_SUPERCLASS(L"KelvorCheckButton2", L"STATIC")
    static const CheckBoxLook kLook;
};
