#pragma once
// Page backgrounds of the three main pages: composed once on the first erase
// from skin 201 with the page's overlays, then copied opaque on every erase.
// A page passes its WM_ERASEBKGND to the member and answers what it returns.

#include <windows.h>

#include "platform/surface.h"

class CPageBackground {
public:
    // Composes on the first call (using the erase context as the model), copies the cache; returns 1.
    LRESULT OnEraseBackground(HDC dc);
    bool Composed() const { return composed; }
    HDC CacheDc() const { return cache.Dc(); }

protected:
    ~CPageBackground() = default;
    virtual void DrawOverlays(HDC cacheDc) = 0;

private:
    void Compose(HDC model);

    CSurface cache;
    int width = 0;
    int height = 0;
    bool composed = false;
};

// The welcome page: the page picture alone, text mode transparent for the page's own texts.
class CFirstBkgnd : public CPageBackground {
public:
    virtual ~CFirstBkgnd() = default;

private:
    void DrawOverlays(HDC cacheDc) override;
};

// The custom-install page: the frame behind the path box and the "安装到:" label.
class CSecondBkgnd : public CPageBackground {
public:
    virtual ~CSecondBkgnd() = default;

private:
    void DrawOverlays(HDC cacheDc) override;
};

// The progress page: the progress track, the fill's left end, the "%" sign and the caption.
class CThirdBkgnd : public CPageBackground {
public:
    virtual ~CThirdBkgnd() = default;

private:
    void DrawOverlays(HDC cacheDc) override;
};
