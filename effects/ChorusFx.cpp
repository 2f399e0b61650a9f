#include "ChorusFx.h"
#include "InPlaceBlock.h"

namespace lv
{

ChorusFx::ChorusFx (bool flangerMode) : isFlanger (flangerMode) {}

void ChorusFx::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    // JUCE sizes its delay line, mixer and LFO buffer here and resets them.
    chorus.prepare (makeSpec (sampleRate, maxBlockSize, numChannels));
}

void ChorusFx::reset()
{
    chorus.reset();
}

void ChorusFx::setParams (const FxParams& params)
{
    // p2 moves the centre delay and the feedback together.
    if (isFlanger)
    {
        chorus.setRate (lfoRateHz (juce::jmap (params.p0, 0.1f, 0.5f)));
        chorus.setDepth (juce::jmap (params.p1, 0.3f, 0.7f));
        chorus.setCentreDelay (juce::jmap (params.p2, 1.5f, 3.0f));
        chorus.setFeedback (juce::jmap (params.p2, 0.5f, 0.8f));
    }
    else
    {
        chorus.setRate (lfoRateHz (juce::jmap (params.p0, 0.3f, 2.0f)));
        chorus.setDepth (juce::jmap (params.p1, 0.2f, 0.6f));
        chorus.setCentreDelay (juce::jmap (params.p2, 7.0f, 15.0f));
        chorus.setFeedback (juce::jmap (params.p2, 0.0f, 0.3f));
    }

    chorus.setMix (0.5f);
}

void ChorusFx::process (float** channels, int numChannels, int numSamples)
{
    processInPlace (chorus, channels, numChannels, numSamples);
}

} // namespace lv
