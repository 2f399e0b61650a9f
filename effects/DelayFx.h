#pragma once

#include "Fx.h"

namespace lv
{

// Feedback echo with a two-second ring per channel. The plain delay can bounce its repeats
// between the channels; the tape delay wobbles its time and darkens and saturates what it feeds
// back. The output is the delayed signal only.
struct DelayFx : public Fx
{
    explicit DelayFx (bool tapeMode);
    ~DelayFx() override {}

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    const bool isTape;
    double sampleRate = 44100.0;
    ChannelRing lines[2];
    float time = 0.3f;       // seconds
    float feedback = 0.4f;
    float tone = 1.0f;       // low-pass coefficient of the tape feedback path
    float lpState[2] { 0.0f, 0.0f };
    bool pingPong = false;
    double wowPhase = 0.0;   // radians, 0..2pi
    int written = 0;         // ring samples written since the last reset, at most the ring size
};

} // namespace lv
