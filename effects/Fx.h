#pragma once

#include <algorithm>
#include <vector>

namespace lv
{

// The three normalised settings a slot hands to its unit. Values outside 0..1 (from a restored
// state) are passed on as they are and extrapolate each unit's mapping.
struct FxParams
{
    float p0 = 0.5f;
    float p1 = 0.5f;
    float p2 = 0.5f;
};

// One channel's ring of past samples, shared by the delay, pitch and lo-fi units.
struct ChannelRing
{
    std::vector<float> buffer;
    int writePos = 0;
};

// Empties a ring on reset without resizing it, so it is safe on the audio thread.
inline void clearRing (ChannelRing& ring) noexcept
{
    std::fill (ring.buffer.begin(), ring.buffer.end(), 0.0f);
    ring.writePos = 0;
}

// Reads a ring `delay` samples behind its write position, with linear interpolation. A delay
// under one sample reads one sample back and a long one stops two short of the ring's size, so
// every read stays inside the ring, also for extrapolated settings.
inline float readDelayed (const ChannelRing& ring, float delay) noexcept
{
    const int size = (int) ring.buffer.size();
    // Written so that a NaN delay (from a hand-made state) also reads one sample back.
    const float e = ! (delay >= 1.0f) ? 1.0f : std::min (delay, (float) (size - 2));

    float pos = (float) ring.writePos - e;
    if (pos < 0.0f)
        pos += (float) size;

    const int i0 = (int) pos;
    const float frac = pos - (float) i0;
    const int idx = i0 < size ? i0 : i0 - size;
    const int next = idx + 1 < size ? idx + 1 : idx + 1 - size;
    return ring.buffer[(size_t) idx] + (ring.buffer[(size_t) next] - ring.buffer[(size_t) idx]) * frac;
}

// Writes the next sample and advances the write position, wrapping at the ring's end.
inline void pushSample (ChannelRing& ring, float value) noexcept
{
    ring.buffer[(size_t) ring.writePos] = value;
    if (++ring.writePos >= (int) ring.buffer.size())
        ring.writePos = 0;
}

// Limits a value derived from a setting to lo..hi before it sizes per-sample work or becomes an
// integer; NaN gives lo (juce::jlimit and std::clamp let a NaN through). A restored state keeps its
// settings as they are, so the bound belongs where a unit uses them.
inline float boundedValue (float value, float lo, float hi) noexcept
{
    return value > lo ? (value < hi ? value : hi) : lo;
}

// One step of a one-pole low-pass: the state moves towards x by the fraction `coeff`.
inline float onePoleStep (float& state, float x, float coeff) noexcept
{
    state = state + (x - state) * coeff;
    return state;
}

// The effect-unit interface. A slot owns one instance per type id and drives it only through
// these calls; everything but prepare() runs on the audio thread and must not allocate or lock.
struct Fx
{
    virtual ~Fx() {}
    virtual void prepare (double sampleRate, int maxBlockSize, int numChannels) = 0;
    virtual void reset() = 0;
    virtual void setParams (const FxParams& params) = 0;
    virtual void setBpm (double bpm) { (void) bpm; }
    virtual void process (float** channels, int numChannels, int numSamples) = 0;
};

} // namespace lv
