#pragma once

#include "Fx.h"

namespace lv
{

// Quantises every channel to 8..512 steps per unit of amplitude and holds each value for
// 1..10 samples. Works in samples only, so it keeps no sample rate.
struct CrushFx : public Fx
{
    ~CrushFx() override {}

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    float levels = 64.0f;     // grid steps per unit of amplitude
    float held[2] {};         // the value each channel holds
    int holdFactor = 1;       // samples per held value
    int counter = 0;          // samples of the current hold already given
};

} // namespace lv
