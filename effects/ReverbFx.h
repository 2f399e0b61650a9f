#pragma once

#include "Fx.h"
#include <juce_dsp/juce_dsp.h>

namespace lv
{

// JUCE's reverb with its dry path closed, so the output is the reverberation alone. Room, plate
// and hall differ only in the ranges over which the settings move the room size and damping.
struct ReverbFx : public Fx
{
    explicit ReverbFx (int kindToUse);
    ~ReverbFx() override {}

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    const int kind; // 0 room, 1 plate, anything else hall
    juce::dsp::Reverb reverb;
};

} // namespace lv
