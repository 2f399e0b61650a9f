#include "CompFx.h"
#include "InPlaceBlock.h"

namespace lv
{

void CompFx::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    compressor.prepare (makeSpec (sampleRate, maxBlockSize, numChannels));
}

void CompFx::reset()
{
    compressor.reset();
}

void CompFx::setParams (const FxParams& params)
{
    const float threshold = juce::jmap (params.p0, -30.0f, -12.0f);
    compressor.setThreshold (threshold);

    const float ratio = juce::jmap (params.p1, 2.0f, 6.0f);
    compressor.setRatio (ratio);

    // One setting drives both time constants: slow attacks come with long releases.
    compressor.setAttack (juce::jmap (params.p2, 2.0f, 30.0f));
    compressor.setRelease (juce::jmap (params.p2, 60.0f, 250.0f));

    // Half of the gain the compressor takes from a full-scale peak.
    const float makeupDb = (1.0f - 1.0f / ratio) * (-threshold) * 0.5f;
    makeupGain = juce::Decibels::decibelsToGain (makeupDb);
}

void CompFx::process (float** channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* samples = channels[c];
        for (int i = 0; i < numSamples; ++i)
            samples[i] = compressor.processSample (c, samples[i]);
    }

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (channels[c], makeupGain, numSamples);
}

} // namespace lv
