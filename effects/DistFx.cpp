#include "DistFx.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>

namespace lv
{

float shapeSample (int mode, float x) noexcept
{
    if (mode == 0)
        return std::tanh (x);

    if (mode == 1)
        return x < -1.0f ? -1.0f : std::min (1.0f, x);

    // Slope 1 at zero on the positive side, 0.48 on the negative side, which flattens out
    // earlier and lower: the uneven halves add even harmonics.
    if (x > 0.0f)
        return 1.0f - std::exp (-x);

    return -0.8f * (1.0f - std::exp (0.6f * x));
}

void DistFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    // The tone coefficient follows the new rate from the next setParams on.
    (void) maxBlockSize;
    (void) numChannels;
    sampleRate = newSampleRate;
}

void DistFx::reset()
{
    lpState[0] = 0.0f;
    lpState[1] = 0.0f;
}

void DistFx::setParams (const FxParams& params)
{
    const float driveDb = 12.0f + 18.0f * params.p0;
    drive = juce::Decibels::decibelsToGain (driveDb);

    mode = params.p1 < 0.4f ? 0 : (params.p1 < 0.7f ? 1 : 2);

    // Level-match at 0.3, so that switching curves or drive does not jump the loudness of a
    // moderate signal. The floor keeps the division finite where the curve gives 0.
    makeup = 0.3f / std::max (std::abs (shapeSample (mode, drive * 0.3f)), 0.001f);

    // Cutoff 4 kHz to 9 kHz.
    const float x = (std::pow (2.25f, params.p2) * 4000.0f) * -6.2831855f / (float) sampleRate;
    lpCoef = 1.0f - std::exp (x);
}

void DistFx::process (float** channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* samples = channels[c];
        float& state = lpState[c];

        for (int i = 0; i < numSamples; ++i)
        {
            const float y = shapeSample (mode, samples[i] * drive) * makeup;
            samples[i] = onePoleStep (state, y, lpCoef);
        }
    }
}

} // namespace lv
