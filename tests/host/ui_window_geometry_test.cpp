#include "ui/window_geometry.h"

#include "tests/check.h"
#include "ui/percent_layout.h"

namespace {

bool SamePoints(const PixelPoint* actual, const PixelPoint (&expected)[kCutCornerPointCount]) {
    for (int i = 0; i < kCutCornerPointCount; ++i)
        if (actual[i].x != expected[i].x || actual[i].y != expected[i].y) return false;
    return true;
}

}  // namespace

TEST(CutCornerOutlinesTraceTheDialogEdgesClockwise) {
    const PixelPoint message[kCutCornerPointCount] = {
        {0, 2}, {2, 0}, {298, 0}, {300, 2}, {300, 147}, {297, 150}, {3, 150}, {0, 147}};
    const PixelPoint finish[kCutCornerPointCount] = {
        {0, 2}, {2, 0}, {304, 0}, {306, 2}, {306, 91}, {304, 93}, {2, 93}, {0, 91}};
    CHECK(SamePoints(kMessageDialogOutline, message));
    CHECK(SamePoints(kFinishNoticeOutline, finish));
}

TEST(CentresOnTheReferenceAndStaysInsideTheArea) {
    const PixelRect screen = {0, 0, 1024, 738};  // a work area above a 30-pixel task bar
    struct Case { int line; int width, height; PixelRect reference; PixelRect area; PixelPoint at; };
    const Case cases[] = {
        {__LINE__, 550, 400, screen, screen, {237, 169}},                    // no reference: the work area
        {__LINE__, 300, 150, {100, 100, 650, 500}, screen, {225, 225}},      // on the owner page
        {__LINE__, 301, 151, {100, 100, 650, 500}, screen, {225, 225}},      // integer halves
        {__LINE__, 550, 400, {900, 600, 1450, 1000}, screen, {474, 338}},    // right and bottom edges push back
        {__LINE__, 550, 400, {-500, -300, 50, 100}, screen, {0, 0}},         // left and top edges push forward
        {__LINE__, 550, 400, {0, 0, 400, 300}, {0, 0, 400, 300}, {0, 0}},    // too big: left and top win
        {__LINE__, 300, 150, {1024, 0, 1624, 400}, {1024, 0, 2048, 738}, {1174, 125}},  // second monitor
        {__LINE__, 550, 400, {-600, 0, 600, 700}, {-1280, 0, 0, 1024}, {-550, 150}},  // monitor left of the primary
    };
    for (const Case& c : cases) {
        const PixelPoint at = CentredPosition(c.width, c.height, c.reference, c.area);
        CHECK_AT(c.line, at.x == c.at.x && at.y == c.at.y);
    }
}

TEST(PercentDigitsEndAtTheSameRightEdge) {
    struct Case { int line; int value; int x; };
    const Case cases[] = {
        {__LINE__, 0, 40}, {__LINE__, 9, 40}, {__LINE__, -9, 40}, {__LINE__, 10, 20},
        {__LINE__, 42, 20}, {__LINE__, 99, 20}, {__LINE__, 100, 0}, {__LINE__, -10, 20},
    };
    for (const Case& c : cases) CHECK_AT(c.line, PercentTextX(c.value) == c.x);
}
