#include "ui/window_geometry.h"

const PixelPoint kMessageDialogOutline[kCutCornerPointCount] = {
    {0, 2}, {2, 0}, {298, 0}, {300, 2}, {300, 147}, {297, 150}, {3, 150}, {0, 147},
};

const PixelPoint kFinishNoticeOutline[kCutCornerPointCount] = {
    {0, 2}, {2, 0}, {304, 0}, {306, 2}, {306, 91}, {304, 93}, {2, 93}, {0, 91},
};

namespace {

int CentredStart(int size, int referenceStart, int referenceEnd, int areaStart, int areaEnd) {
    int start = (referenceStart + referenceEnd) / 2 - size / 2;
    if (start + size > areaEnd) start = areaEnd - size;
    if (start < areaStart) start = areaStart;
    return start;
}

}  // namespace

PixelPoint CentredPosition(int width, int height, const PixelRect& reference, const PixelRect& area) {
    return {CentredStart(width, reference.left, reference.right, area.left, area.right),
            CentredStart(height, reference.top, reference.bottom, area.top, area.bottom)};
}
