#pragma once

#include <cmath>

namespace lv
{

// Grid steps per unit of amplitude for a bit count: 2^(bits - 1), since one bit holds the sign.
inline float levelsForBits (float bits) noexcept
{
    return std::pow (2.0f, bits - 1.0f);
}

// Rounds to the nearest multiple of 1 / levels, halves away from zero. Nothing clamps the
// input: amplitudes beyond +-1 land on the same grid.
inline float quantiseToGrid (float x, float levels) noexcept
{
    return std::round (levels * x) / levels;
}

} // namespace lv
