#include "ui/fade_steps.h"

#include <vector>

#include "tests/check.h"

namespace {

// Runs a fade the way a window's timer does and returns the alphas it set.
std::vector<int> RunFade(FadeSequence sequence) {
    std::vector<int> alphas;
    int counter = 0;
    for (int tick = 0; tick < 100; ++tick) {
        alphas.push_back(FadeAlpha(sequence, counter));
        ++counter;
        if (FadeEnded(counter)) break;
    }
    return alphas;
}

}  // namespace

TEST(EveryFadeTakesEighteenTicksAndEndsOnItsFinalAlpha) {
    struct Case { int line; FadeSequence sequence; int first, second, last, peak; };
    const Case cases[] = {
        {__LINE__, kPageFadeIn, 0, 15, 255, 255},
        {__LINE__, kPageFadeOut, 255, 240, 0, 255},
        {__LINE__, kToastFadeIn, 0, 9, 153, 153},  // the finish notice never becomes opaque
        {__LINE__, kToastFadeOut, 153, 144, 0, 153},
    };
    for (const Case& c : cases) {
        const std::vector<int> alphas = RunFade(c.sequence);
        CHECK_AT(c.line, alphas.size() == 18);
        CHECK_AT(c.line, alphas.front() == c.first && alphas[1] == c.second && alphas.back() == c.last);
        int peak = 0;
        for (size_t i = 0; i < alphas.size(); ++i) {
            if (alphas[i] > peak) peak = alphas[i];
            if (i > 0) CHECK_AT(c.line, alphas[i] - alphas[i - 1] == c.sequence.delta);  // steady steps
        }
        CHECK_AT(c.line, peak == c.peak);
    }
}

TEST(AlphaKeepsOnlyTheLowByteWhenTwoFadesShareTheCounter) {
    // A fade-out that starts while a fade-in runs restarts the shared counter;
    // past the end of the sequence only the low byte of the value is used.
    CHECK(FadeAlpha(kPageFadeIn, 18) == (270 & 0xFF));
    CHECK(FadeAlpha(kPageFadeOut, 18) == ((255 - 270) & 0xFF));
    CHECK(!FadeEnded(17) && FadeEnded(18));
}
