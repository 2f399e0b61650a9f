#pragma once

// Small helpers for driving effect units directly in tests.

#include "effects/Fx.h"
#include "effects/FxTypes.h"
#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

namespace lvtest
{

// A two-channel signal held as plain vectors, handed to units as float**.
struct StereoSignal
{
    explicit StereoSignal (int numSamples, float value = 0.0f)
        : left ((size_t) numSamples, value), right ((size_t) numSamples, value) {}

    float** pointers() { ptrs[0] = left.data(); ptrs[1] = right.data(); return ptrs; }
    int size() const { return (int) left.size(); }

    std::vector<float> left, right;
    float* ptrs[2] {};
};

inline void fillWhiteNoise (StereoSignal& s, juce::Random& random, float level = 1.0f)
{
    for (int i = 0; i < s.size(); ++i)
    {
        s.left[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * level;
        s.right[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * level;
    }
}

// Runs the whole signal through the unit in blocks of at most blockSize samples.
inline void processInBlocks (lv::Fx& fx, StereoSignal& s, int numChannels, int blockSize)
{
    for (int start = 0; start < s.size(); start += blockSize)
    {
        const int n = std::min (blockSize, s.size() - start);
        float* ch[2] = { s.left.data() + start, s.right.data() + start };
        fx.process (ch, numChannels, n);
    }
}

// prepare() then reset() then setParams(), the order a slot uses on activation.
inline void activate (lv::Fx& fx, double sampleRate, int maxBlock, int numChannels, lv::FxParams params)
{
    fx.prepare (sampleRate, maxBlock, numChannels);
    fx.reset();
    fx.setParams (params);
}

inline bool allFinite (const std::vector<float>& v)
{
    for (auto x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

inline float peakAbs (const std::vector<float>& v, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}

} // namespace lvtest
