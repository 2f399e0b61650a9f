#pragma once

#include "Fx.h"
#include <juce_core/juce_core.h>
#include <vector>

namespace lv
{

// Passes the input through in tempo-synced slices and, after each recorded slice, may repeat
// it one to three times (forwards or backwards), dropping the input that arrives meanwhile.
struct GlitchFx : public Fx
{
    GlitchFx() = default;
    ~GlitchFx() override = default;

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void setBpm (double newBpm) override;
    void process (float** channels, int numChannels, int numSamples) override;

    // Slice length for the current division, tempo and rate.
    int computeSliceLength() const noexcept;

    double sampleRate = 44100.0;
    double bpm = 120.0;
    std::vector<float> buffers[2];
    int capacity = 16;
    int sliceLength = 1000;
    int pos = 0;
    int repeatsLeft = 0;
    bool firstRepeat = false; // the repeat playing follows live audio
    int division = 4;
    float probability = 0.5f;
    bool reverse = false;
    juce::Random random; // seeded randomly at construction, never reseeded
};

} // namespace lv
