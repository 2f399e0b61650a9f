#pragma once

#include "Fx.h"

namespace lv
{

// Multiplies the signal by a 40..600 Hz sine carrier, the same carrier on every channel.
struct RingModFx : public Fx
{
    ~RingModFx() override {}

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    double sampleRate = 44100.0;
    float phase = 0.0f;     // cycles, 0..1
    float phaseInc = 0.0f;  // cycles per sample
};

} // namespace lv
