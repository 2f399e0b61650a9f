#pragma once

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

} // namespace lv
