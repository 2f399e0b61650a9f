#include "ReverbFx.h"
#include "InPlaceBlock.h"

namespace lv
{

namespace
{
// JUCE's reverb sizes its lines from (int) rate times tunings made for 44.1 kHz. Below 196 Hz its
// shortest all-pass line (225 samples there) is empty and it divides by zero; above 1.3 MHz the
// products overflow. Rates outside (and a rate that is not a number) are taken as the nearest one
// inside.
constexpr double lowestRate = 196.0;
constexpr double highestRate = 1.3e6;

// The slot mixes in the dry signal, so the reverb gives none; it never freezes.
void closeDryPath (juce::Reverb::Parameters& r) noexcept
{
    r.wetLevel = 0.5f;
    r.dryLevel = 0.0f;
    r.freezeMode = 0.0f;
}
} // namespace

ReverbFx::ReverbFx (int kindToUse) : kind (kindToUse) {}

void ReverbFx::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    // Taking a rate snaps JUCE's smoothed gains to their targets: with the dry level already 0
    // then, the first activation carries no dry sound either. The slot resets right after.
    auto r = reverb.getParameters();
    closeDryPath (r);
    reverb.setParameters (r);
    const double rate = sampleRate > highestRate ? highestRate : (sampleRate >= lowestRate ? sampleRate : lowestRate);
    reverb.prepare (makeSpec (rate, maxBlockSize, numChannels));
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

    r.width = juce::jmap (params.p2, 0.7f, 1.0f);
    closeDryPath (r);

    reverb.setParameters (r);
}

void ReverbFx::process (float** channels, int numChannels, int numSamples)
{
    // One channel runs JUCE's mono reverb, two its stereo one.
    processInPlace (reverb, channels, numChannels, numSamples);
}

} // namespace lv
