#pragma once

#include "Fx.h"
#include <juce_dsp/juce_dsp.h>

namespace lv
{

// JUCE's chorus, also serving as the flanger with a short centre delay, a slow sweep and strong
// feedback. JUCE mixes half of the dry signal into what this unit leaves as its wet output.
struct ChorusFx : public Fx
{
    explicit ChorusFx (bool flangerMode);
    ~ChorusFx() override {}

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    const bool isFlanger;
    juce::dsp::Chorus<float> chorus;
};

} // namespace lv
