#pragma once
// Window geometry of the skin: the cut-corner outlines of the small dialogs and
// the placement of a window in the centre of a reference inside an area.

struct PixelPoint {
    int x;
    int y;
};

struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};

constexpr int kCutCornerPointCount = 8;

// The quit and message dialogs (300 x 150): 2 pixels cut at the top corners, 3 at the bottom.
extern const PixelPoint kMessageDialogOutline[kCutCornerPointCount];
// The finish notice (306 x 93): 2 pixels cut at every corner.
extern const PixelPoint kFinishNoticeOutline[kCutCornerPointCount];

// Top-left corner for a window of the given size centred on the reference and
// kept inside the area: pushed back from the right (bottom) edge first, then
// from the left (top) edge, so an area smaller than the window shows its left
// and top.
PixelPoint CentredPosition(int width, int height, const PixelRect& reference, const PixelRect& area);
