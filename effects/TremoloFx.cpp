/*
 * Applies tremolo in place: setParams turns three normalised values into a phase step, a depth and
 * a stereo flag, and process scales the samples with them. prepare must run before setParams,
 * because the step is divided by the rate stored there.
 */
#include "TremoloFx.h"
#include "OscPhase.h"

#include <juce_core/juce_core.h>
#include <cmath>

namespace lv
{

void TremoloFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    // The step is recomputed by the setParams that every activation brings.
    (void) maxBlockSize;
    (void) numChannels;
    sampleRate = newSampleRate;
}

void TremoloFx::reset()
{
    phase = 0.0f;
}

void TremoloFx::setParams (const FxParams& params)
{
    const float rate = juce::jmap (params.p0, 2.0f, 8.0f);
    phaseInc = wrapPhaseStep ((float) ((double) rate / sampleRate));
    depth = juce::jmap (params.p1, 0.3f, 0.9f);
    stereo = params.p2 > 0.5f;
}

void TremoloFx::process (float** channels, int numChannels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float lfo = std::sin (phase * twoPiF) * 0.5f + 0.5f;

        for (int c = 0; c < numChannels; ++c)
        {
            const float g = (stereo && c == 1) ? 1.0f - lfo : lfo;
            // Gain stays between 1 - depth and 1: at depth 0.9, lfo 1 leaves 0.1 of the level.
            channels[c][i] *= 1.0f - g * depth;
        }

        advancePhase (phase, phaseInc);
    }
}

} // namespace lv
