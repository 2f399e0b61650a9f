#pragma once

// Arithmetic shared by the two units that cut the signal into tempo-synced pieces
// (the reverse delay and the glitch).

#include <cmath>

namespace lv
{

// Hosts without a usable tempo (none, zero, negative, NaN, or implausibly slow) get 120 bpm.
inline double tempoOrDefault (double bpm) noexcept
{
    return bpm > 20.0 ? bpm : 120.0;
}

// A piece length in samples from its exact (double) size: truncated, at least 256 samples,
// and never longer than the arrays hold (capacity - 1). At absurdly low sample rates the
// arrays are smaller than the floor, so the array limit wins, but a piece keeps one sample.
inline int pieceLength (double samples, int capacity) noexcept
{
    const double truncated = std::trunc (samples);
    const int limit = capacity - 1;

    int length = truncated < 256.0 ? 256 : (truncated < (double) limit ? (int) truncated : limit);
    if (length > limit)
        length = limit;
    return length < 1 ? 1 : length;
}

// Fade length in samples for fades of `seconds` at the given rate, at least one sample.
inline int fadeSamples (double sampleRate, double seconds) noexcept
{
    const double samples = std::trunc (sampleRate * seconds);
    return samples < 1.0 ? 1 : (int) samples;
}

// Gain at position p of a piece of `length` samples with fades of `fade` samples at both ends:
// the fade-in wins where the two overlap.
inline float edgeFadeGain (int p, int length, int fade) noexcept
{
    if (p < fade)
        return (float) p / (float) fade;
    if (p > length - fade)
        return (float) (length - p) / (float) fade;
    return 1.0f;
}

} // namespace lv
