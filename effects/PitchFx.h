#pragma once

#include "Fx.h"

namespace lv
{

// Fixed-interval pitch shifter: two read taps half a sweep apart rotate through a short delay
// line at a speed set by the pitch ratio, and a sine-squared crossfade hides each tap's jump.
struct PitchFx : public Fx
{
    PitchFx() = default;
    ~PitchFx() override = default;

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    // Intervals in semitones, chosen by p0 in steps of 0.2.
    static constexpr float intervals[5] = { 12.0f, -12.0f, 7.0f, 5.0f, -5.0f };

    double sampleRate = 44100.0;
    ChannelRing lines[2];
    float ratio = 2.0f;     // output frequency over input frequency
    float phase = 0.0f;     // sweep position, 0 <= phase < 1
    float window = 2000.0f; // sweep span in samples
};

} // namespace lv
