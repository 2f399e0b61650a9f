#pragma once

// A test unit that records how the slot drives it and writes a known signal.

#include "effects/Fx.h"
#include <vector>

namespace lvtest
{

struct ProbeFx : lv::Fx
{
    explicit ProbeFx (float outputLevel = 1.0f) : level (outputLevel) {}

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override
    {
        ++prepares;
        preparedRate = sampleRate;
        preparedBlock = maxBlockSize;
        preparedChannels = numChannels;
        chunks.reserve (4096);
    }

    void reset() override { ++resets; }

    void setParams (const lv::FxParams& p) override
    {
        ++paramSets;
        lastParams = p;
    }

    void setBpm (double b) override { bpm = b; }

    // Writes the constant level, or the input times `gain` when passThroughGain is set; then, if
    // spikeIndex is inside the chunk, spikeValue at that index of the last channel.
    void process (float** channels, int numChannels, int numSamples) override
    {
        if (chunks.size() < chunks.capacity())
            chunks.push_back (numSamples);

        lastChannels = numChannels;

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                channels[ch][i] = passThroughGain ? channels[ch][i] * level : level;

        if (spikeIndex >= 0 && spikeIndex < numSamples)
            channels[numChannels - 1][spikeIndex] = spikeValue;
    }

    float level;
    bool passThroughGain = false;
    int spikeIndex = -1;
    float spikeValue = 0.0f;
    int prepares = 0, resets = 0, paramSets = 0;
    double preparedRate = 0, bpm = 0;
    int preparedBlock = 0, preparedChannels = 0, lastChannels = 0;
    lv::FxParams lastParams;
    std::vector<int> chunks; // numSamples of every process call
};

} // namespace lvtest
