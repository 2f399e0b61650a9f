#include "RingModFx.h"
#include "OscPhase.h"

#include <cmath>

namespace lv
{

void RingModFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    // The step is recomputed by the setParams that every activation brings.
    (void) maxBlockSize;
    (void) numChannels;
    sampleRate = newSampleRate;
}

void RingModFx::reset()
{
    phase = 0.0f;
}

void RingModFx::setParams (const FxParams& params)
{
    // Only the carrier frequency is controlled; p1 and p2 are left unused.
    const float frequency = std::pow (15.0f, params.p0) * 40.0f;
    phaseInc = wrapPhaseStep (frequency / (float) sampleRate);
}

void RingModFx::process (float** channels, int numChannels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float m = std::sin (phase * twoPiF);

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= m;

        advancePhase (phase, phaseInc);
    }
}

} // namespace lv
