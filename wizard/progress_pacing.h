#pragma once
// The progress page's pace. The install worker reports nothing but its end, so
// the page climbs at a fixed rate from a 30 ms timer, holds at 94 % until the
// worker is done, then completes. Each tick moves the head picture through its
// three frames and, every third frame change, moves the end of the fill.

constexpr unsigned kProgressTimer = 2010;
constexpr unsigned kProgressInterval = 30;  // ms

// The bar strip, in page coordinates.
constexpr int kBarLeft = 31;
constexpr int kBarTop = 341;
constexpr int kBarHeight = 13;
constexpr int kHeadWidth = 20;
constexpr int kHeadFrames = 3;

struct ProgressPace {
    double accum = 0;  // paced progress, 1.6 per tick
    int step = 0;      // accum scaled to 0 ... 300 and beyond
    int headFrame = 1;
    int barEnd = kBarLeft;  // where the fill ends and the head is drawn
};

constexpr int kNoPercent = -1;

struct ProgressTick {
    int percent;     // the percentage to show and post, or kNoPercent while held
    bool completed;  // the bar is full and the install done: show 100 and leave
};

// One timer tick; installDone is the worker's flag as read at this tick.
ProgressTick AdvanceProgress(ProgressPace& pace, bool installDone);

// How the strip is drawn for a bar end: the fill from kBarLeft, and the head
// right after it until the fill is nearly full.
struct BarShape {
    int fillWidth;
    bool head;
};
BarShape ShapeOfBar(int barEnd);
