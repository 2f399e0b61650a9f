#include "ReverbFx.h"
#include "InPlaceBlock.h"

namespace lv
{

ReverbFx::ReverbFx (int kindToUse) : kind (kindToUse) {}

void ReverbFx::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    // Sizes the comb and all-pass lines for the rate; the slot resets right after.
    reverb.prepare (makeSpec (sampleRate, maxBlockSize, numChannels));
}

void ReverbFx::reset()
{
    reverb.reset();
}

void ReverbFx::setParams (const FxParams& params)
{
    juce::Reverb::Parameters r;

    if (kind == 0)
    {
        r.roomSize = juce::jmap (params.p0, 0.3f, 0.5f);
        r.damping = juce::jmap (params.p1, 0.3f, 0.6f);
    }
    else if (kind == 1)
    {
        // The plate: mid-sized and the least damped, so the brightest.
        r.roomSize = juce::jmap (params.p0, 0.6f, 0.75f);
        r.damping = juce::jmap (params.p1, 0.1f, 0.3f);
    }
    else
    {
        r.roomSize = juce::jmap (params.p0, 0.85f, 0.95f);
        r.damping = juce::jmap (params.p1, 0.3f, 0.6f);
    }

    // The slot mixes in the dry signal, so the reverb gives none; it never freezes.
    r.wetLevel = 0.5f;
    r.dryLevel = 0.0f;
    r.width = juce::jmap (params.p2, 0.7f, 1.0f);
    r.freezeMode = 0.0f;

    reverb.setParameters (r);
}

void ReverbFx::process (float** channels, int numChannels, int numSamples)
{
    // One channel runs JUCE's mono reverb, two its stereo one.
    processInPlace (reverb, channels, numChannels, numSamples);
}

} // namespace lv
