#pragma once

#include "Fx.h"
#include <juce_dsp/juce_dsp.h>

namespace lv
{

// JUCE's compressor followed by a makeup gain that roughly restores the level it takes away.
struct CompFx : public Fx
{
    ~CompFx() override {}

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    juce::dsp::Compressor<float> compressor;
    float makeupGain = 1.0f;
};

} // namespace lv
