#pragma once

#include "Fx.h"
#include <juce_core/juce_core.h>

namespace lv
{

// Worn playback medium: a wobbling short delay (wow), a narrow band, a soft saturation quantised
// to 1/2048 and held for two samples, then hiss and decaying crackles on top.
struct LoFiFx : public Fx
{
    LoFiFx() = default;
    ~LoFiFx() override = default;

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    double sampleRate = 44100.0;
    ChannelRing lines[2];     // wow delay lines
    float hpOut[2] {};        // high-pass: previous output
    float hpIn[2] {};         // high-pass: previous input
    float lp1[2] {};
    float lp2[2] {};
    float held[2] {};         // quantised value held for two samples
    float hpCoef = 0.98f;
    float lpCoef = 0.3f;      // shared by both low-passes
    float wowDepth = 20.0f;   // delay swing in samples
    float wowInc = 0.0f;      // cycles per sample
    float wowPhase = 0.0f;
    float noise = 0.003f;     // hiss amplitude
    float crackleProb = 0.0002f;
    float crackle[2] {};
    int toggle = 0;           // the held value refreshes when this is 0
    juce::Random random;      // never reseeded, so each instance crackles differently
};

} // namespace lv
