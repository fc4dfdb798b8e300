#include "ui/fade_steps.h"

uint8_t FadeAlpha(FadeSequence sequence, int counter) {
    const unsigned value = static_cast<unsigned>(sequence.start + sequence.delta * counter);
    return static_cast<uint8_t>(value & 0xFF);
}
