#pragma once

#include "Fx.h"

namespace lv
{

// The distortion's waveshaper: 0 soft (tanh), 1 hard clip at +-1, anything else an asymmetric
// exponential curve that saturates at +1 above zero and at -0.8 below it.
float shapeSample (int mode, float x) noexcept;

// Drive, waveshaper, a makeup gain that gives an input of 0.3 back at 0.3, then a one-pole
// low-pass as the tone control.
struct DistFx : public Fx
{
    ~DistFx() override {}

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    double sampleRate = 44100.0;
    float drive = 8.0f;       // linear gain into the curve
    float makeup = 1.0f;      // linear gain after the curve
    float lpCoef = 0.5f;      // tone low-pass coefficient, 0..1
    float lpState[2] {};
    int mode = 0;             // curve number for shapeSample
};

} // namespace lv
