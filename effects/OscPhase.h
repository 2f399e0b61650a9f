#pragma once

#include <cmath>

// The phase oscillator that the tremolo, the ring modulator and the lo-fi unit's wow share: a
// phase in cycles that steps by a fixed amount per sample and wraps once.

namespace lv
{

// 2 pi in single precision; the oscillators work in cycles and convert right before sinf.
constexpr float twoPiF = 6.2831855f;

// One wrap per sample keeps the phase in 0..1 as long as the step is below one cycle.
inline void advancePhase (float& phase, float phaseInc) noexcept
{
    phase = phase + phaseInc;
    if (phase >= 1.0f)
        phase -= 1.0f;
}

// A step of whole cycles sounds like none, so only the fraction of a step is kept: the phase then
// stays in 0..1 however high, low or negative a hand-made setting (or a very low sample rate)
// drives the rate, instead of growing until single precision freezes it. A step in 0..1 passes
// unchanged; a step that is not finite becomes 0.
inline float wrapPhaseStep (float step) noexcept
{
    if (step >= 0.0f && step < 1.0f)
        return step;

    const float fraction = step - std::floor (step);
    return fraction >= 0.0f && fraction < 1.0f ? fraction : 0.0f;
}

} // namespace lv
