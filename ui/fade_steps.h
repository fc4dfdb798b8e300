#pragma once
// The fades of the wizard's layered windows: a timer steps one counter per
// window through 18 ticks and the window's alpha follows a fixed sequence.

#include <cstdint>

// Timer ids: fade-in, fade-out (with the window's own end action), fade-out
// before leaving for the custom page, fade-out before ending the process,
// fade-out before going back to the welcome page.
constexpr unsigned kFadeInTimer = 2012;
constexpr unsigned kFadeOutTimer = 2013;
constexpr unsigned kFadeOutToCustomTimer = 100000;
constexpr unsigned kFadeOutToExitTimer = 2014;
constexpr unsigned kFadeOutToBackTimer = 2011;

constexpr int kFadeTicks = 18;

// One sequence: alpha(n) = start + delta * n for n = 0 .. 17.
struct FadeSequence {
    int start;
    int delta;
};

constexpr FadeSequence kPageFadeIn = {0, 15};       // 0, 15, ... 255
constexpr FadeSequence kPageFadeOut = {255, -15};   // 255, 240, ... 0
constexpr FadeSequence kToastFadeIn = {0, 9};       // the finish notice peaks at 153
constexpr FadeSequence kToastFadeOut = {153, -9};   // 153, 144, ... 0

// Timer intervals in milliseconds.
constexpr unsigned kPageFadeInterval = 1;
constexpr unsigned kToastFadeInInterval = 20;
constexpr unsigned kToastFadeOutInterval = 66;
constexpr unsigned kToastHoldMilliseconds = 500;

// The alpha for counter n; only the low byte of the computed value counts.
uint8_t FadeAlpha(FadeSequence sequence, int counter);

// Counter after a tick; the fade has ended once it passes the 18th tick.
inline bool FadeEnded(int counterAfterTick) { return counterAfterTick > kFadeTicks - 1; }
