#pragma once

#include "Fx.h"

namespace lv
{

// Game-console sound: a normalised soft saturation blended with the input, a coarse grid of
// 8..32 steps, a held value refreshed 8000..16000 times a second whatever the sample rate, and
// a 7 kHz one-pole low-pass that softens the steps.
struct EightBitFx : public Fx
{
    ~EightBitFx() override {}

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    double sampleRate = 44100.0;
    float levels = 16.0f;     // grid steps per unit of amplitude
    float drive = 8.0f;       // gain into the saturation
    float blend = 0.8f;       // share of the saturated signal
    float lpCoef = 0.5f;      // smoothing low-pass coefficient
    float held[2] {};         // quantised value per channel
    float lpState[2] {};
    float period = 4.0f;      // samples between refreshes, fractional
    float counter = 0.0f;     // countdown to the next refresh
};

} // namespace lv
