#include "EightBitFx.h"
#include "QuantiseGrid.h"

#include <cmath>

namespace lv
{

void EightBitFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    // Period and coefficient follow the new rate from the next setParams on.
    (void) maxBlockSize;
    (void) numChannels;
    sampleRate = newSampleRate;
    EightBitFx::reset();
}

void EightBitFx::reset()
{
    lpState[0] = 0.0f;
    lpState[1] = 0.0f;
    held[0] = 0.0f;
    held[1] = 0.0f;
    counter = 0.0f;
}

void EightBitFx::setParams (const FxParams& params)
{
    levels = levelsForBits ((params.p0 + params.p0) + 4.0f);             // 4..6 bits
    // 8..16 kHz refresh. Under one sample it refreshes every sample anyway; beyond a second
    // (infinite for a hand-made p1) the running countdown would hold one value long after
    // normal settings return.
    period = boundedValue ((float) sampleRate / (std::pow (2.0f, params.p1) * 8000.0f), 1.0f, (float) sampleRate);
    blend = 0.6f + (1.0f - 0.6f) * params.p2;
    drive = 6.0f + 8.0f * params.p2;
    lpCoef = 1.0f - std::exp (-43982.297f / (float) sampleRate);          // 7 kHz
}

void EightBitFx::process (float** channels, int numChannels, int numSamples)
{
    // Dividing by tanh(drive) makes an input of 1 saturate to exactly 0.5 at every drive. A
    // drive of 0 (p2 = -0.75 from a restored state) would make that 0 / 0; the saturation
    // then takes its limit, the input itself.
    const float t = std::tanh (drive);
    const bool linear = t == 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // The countdown keeps its fractional remainder, so refreshes average exactly `period`.
        const float c = counter;
        const bool refresh = c <= 0.0f;
        counter = (refresh ? c + period : c) - 1.0f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* samples = channels[ch];

            if (refresh)
            {
                const float x = samples[i];
                const float s = linear ? x * 0.5f : std::tanh (x * drive) / t * 0.5f;
                const float v = (s - x) * blend + x;
                held[ch] = quantiseToGrid (v, levels);
            }

            samples[i] = onePoleStep (lpState[ch], held[ch], lpCoef);
        }
    }
}

} // namespace lv
