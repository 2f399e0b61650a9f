#pragma once

#include "Fx.h"
#include <juce_dsp/juce_dsp.h>

namespace lv
{

// One equaliser band (low shelf, peak or high shelf) that always boosts or cuts by 3 to 9 dB.
// Each channel's filter owns its own coefficient object; both always hold the same values.
struct EqFx : public Fx
{
    ~EqFx() override {}

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    double sampleRate = 44100.0;
    juce::dsp::IIR::Filter<float> filters[2];
};

} // namespace lv
