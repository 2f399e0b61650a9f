#pragma once

#include "Fx.h"

namespace lv
{

// Level modulation by a 2..8 Hz sine; in stereo mode the second channel dips in opposite
// phase. One oscillator serves both channels, so there is no per-channel state.
struct TremoloFx : public Fx
{
    ~TremoloFx() override {}

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void process (float** channels, int numChannels, int numSamples) override;

    double sampleRate = 44100.0;
    float phase = 0.0f;     // cycles, 0..1
    float phaseInc = 0.0f;  // cycles per sample
    float depth = 0.5f;
    bool stereo = false;
};

} // namespace lv
