#pragma once

#include "Fx.h"
#include <juce_dsp/juce_dsp.h>

namespace lv
{

// JUCE's six-stage phaser. JUCE mixes half of the dry signal into what this unit leaves as its
// wet output.
struct PhaserFx : public Fx
{
    PhaserFx() {}
    ~PhaserFx() override {}

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    juce::dsp::Phaser<float> phaser;
};

} // namespace lv
