#pragma once

#include "Fx.h"
#include <vector>

namespace lv
{

// Records the input in tempo-synced segments and plays each finished segment backwards while
// the next one records, so the output is the previous segment reversed, one segment late.
struct ReverseFx : public Fx
{
    ReverseFx() = default;
    ~ReverseFx() override = default;

    void prepare (double newSampleRate, int maxBlockSize, int numChannels) override;
    void reset() override;
    void setParams (const FxParams& params) override;
    void setBpm (double newBpm) override;
    void process (float** channels, int numChannels, int numSamples) override;

    // Segment length for the current beats, tempo and rate.
    int computeSegmentLength() const noexcept;

    double sampleRate = 44100.0;
    double bpm = 120.0;
    std::vector<float> recordBuf[2];
    std::vector<float> playBuf[2];
    int capacity = 16;
    int segmentLength = 1000;
    int pos = 0;
    float beats = 1.0f;
};

} // namespace lv
