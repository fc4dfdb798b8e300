#include "wizard/progress_pacing.h"

namespace {

constexpr double kTickAdvance = 1.6;
constexpr int kHoldStep = 284;      // 94 %: where the page waits for the worker
constexpr int kLastPacedStep = 300;  // above it the percentage shows 100
constexpr int kFullBarEnd = 510;     // a bar end beyond it completes the bar
constexpr int kLastHeadedBarEnd = 500;
constexpr int kFullFillWidth = 490;  // the fill then reaches x 521, under the end cap

// Every intermediate is rounded to a double through memory. The 32-bit build
// computes on the x87 unit, whose wider registers would otherwise shift the
// repeated and skipped steps (tick 8 would give 7, not 8) and with them the
// head cycle and the tick of completion.
double Rounded(double value) {
    volatile double stored = value;
    return stored;
}

void TakeTickBack(ProgressPace& pace) { pace.accum = Rounded(pace.accum - kTickAdvance); }

}  // namespace

ProgressTick AdvanceProgress(ProgressPace& pace, bool installDone) {
    pace.accum = Rounded(pace.accum + kTickAdvance);
    pace.step = static_cast<int>(Rounded(Rounded(pace.accum * 100) / 160));

    ProgressTick tick = {kNoPercent, false};
    if (pace.step == kHoldStep && !installDone)
        TakeTickBack(pace);  // held at 94: nothing new to report
    else if (pace.step > kLastPacedStep)
        tick.percent = 100;
    else
        tick.percent = pace.step / 3;

    // The head keeps cycling while held: step 284 is a multiple of 4.
    if (pace.step % 4 != 0) return tick;
    pace.headFrame = (pace.headFrame + 1) % kHeadFrames;
    if (pace.headFrame != 0) return tick;
    pace.barEnd = static_cast<int>(pace.accum) + kBarLeft;
    if (pace.barEnd > kFullBarEnd) {
        if (installDone)
            tick.completed = true;
        else
            TakeTickBack(pace);
    }
    return tick;
}

BarShape ShapeOfBar(int barEnd) {
    if (barEnd <= kLastHeadedBarEnd) return {barEnd - kBarLeft, true};
    return {kFullFillWidth, false};
}
