#include "wizard/progress_pacing.h"

#include <vector>

#include "tests/check.h"

namespace {

// What the page does over a run: the worker's flag rises at doneAtTick (0: it
// is done before the first tick); the run stops at completion or after
// tickLimit ticks.
struct Run {
    std::vector<ProgressPace> paces;  // after each tick; paces[0] is tick 1
    std::vector<int> percents;        // every percentage reported, in order
    int completedAtTick = 0;
};

Run RunPage(int doneAtTick, int tickLimit = 5000) {
    Run run;
    ProgressPace pace;
    for (int tick = 1; tick <= tickLimit; ++tick) {
        const ProgressTick result = AdvanceProgress(pace, tick >= doneAtTick);
        run.paces.push_back(pace);
        if (result.percent != kNoPercent) run.percents.push_back(result.percent);
        if (result.completed) {
            run.completedAtTick = tick;
            break;
        }
    }
    return run;
}

bool NeverFalls(const std::vector<int>& values) {
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1]) return false;
    return true;
}

}  // namespace

// The double arithmetic repeats and skips steps now and then, which shifts the
// head cycle; the bar end first moves when the head comes round at step 8.
TEST(ProgressStepsFollowTheDoubleArithmetic) {
    const Run run = RunPage(0);
    struct Case { int line; int tick; int step; int barEnd; };
    const Case cases[] = {
        {__LINE__, 7, 7, 31},
        {__LINE__, 8, 8, 43},
        {__LINE__, 9, 8, 43},
        {__LINE__, 10, 9, 43},
        {__LINE__, 11, 10, 43},
        {__LINE__, 12, 12, 43},
    };
    for (const Case& c : cases) {
        CHECK_AT(c.line, run.paces[c.tick - 1].step == c.step);
        CHECK_AT(c.line, run.paces[c.tick - 1].barEnd == c.barEnd);
    }
}

// A worker done before 94 % never makes the page pause: every tick reports,
// and the bar completes on the first bar-end update beyond 510.
TEST(EarlyWorkerCompletesAtTick304WithoutPausing) {
    const Run run = RunPage(0);
    CHECK(run.completedAtTick == 304);
    CHECK(run.paces.back().step == 304);
    CHECK(run.paces.back().barEnd == 517);
    CHECK(run.percents.size() == 304);
    CHECK(run.percents.front() == 0);
    CHECK(run.percents.back() == 100);
    CHECK(NeverFalls(run.percents));
}

// A late worker holds the page at 94 with nothing reported and the head still
// cycling; once it is done the page climbs on and completes within 16 to 24
// ticks, whatever the phase of the head cycle at that moment.
TEST(LateWorkerHoldsAt94ThenCompletesSoonAfter) {
    struct Case { int line; int doneAtTick; };
    const Case cases[] = {
        {__LINE__, 290}, {__LINE__, 400}, {__LINE__, 401}, {__LINE__, 402},
        {__LINE__, 1000}, {__LINE__, 1001}, {__LINE__, 1002}, {__LINE__, 5000},
    };
    for (const Case& c : cases) {
        const Run run = RunPage(c.doneAtTick, c.doneAtTick + 100);
        const ProgressPace& lastHeld = run.paces[c.doneAtTick - 2];
        CHECK_AT(c.line, lastHeld.step == 284 && lastHeld.barEnd <= 510);
        CHECK_AT(c.line, run.completedAtTick >= c.doneAtTick + 16);
        CHECK_AT(c.line, run.completedAtTick <= c.doneAtTick + 24);
        CHECK_AT(c.line, NeverFalls(run.percents));
        CHECK_AT(c.line, run.percents.back() == 100);
        // Only the ticks before the hold and the ticks after the worker report.
        const size_t reported = run.percents.size();
        CHECK_AT(c.line, reported < 284 + static_cast<size_t>(run.completedAtTick - c.doneAtTick) + 1);
        // The head moves on every held tick.
        for (int tick = 290; tick < c.doneAtTick - 1; ++tick)
            CHECK_AT(c.line, run.paces[tick].headFrame != run.paces[tick - 1].headFrame);
    }
}

// The head goes once the fill nears the track's end; the full fill reaches x 521.
TEST(BarShapeDropsTheHeadNearTheEnd) {
    struct Case { int line; int barEnd; int fillWidth; bool head; };
    const Case cases[] = {
        {__LINE__, 31, 0, true},
        {__LINE__, 43, 12, true},
        {__LINE__, 500, 469, true},
        {__LINE__, 501, 490, false},
        {__LINE__, 510, 490, false},
        {__LINE__, 517, 490, false},
    };
    for (const Case& c : cases) {
        const BarShape shape = ShapeOfBar(c.barEnd);
        CHECK_AT(c.line, shape.fillWidth == c.fillWidth);
        CHECK_AT(c.line, shape.head == c.head);
    }
}
