#include "PitchFx.h"

#include <algorithm>
#include <cmath>

namespace lv
{

void PitchFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    (void) maxBlockSize;
    (void) numChannels;

    sampleRate = newSampleRate;

    // 200 ms of line holds the 50 ms sweep plus the taps' fixed offset at any rate.
    const int size = std::max (8, (int) (0.2 * sampleRate));
    for (auto& line : lines)
        line.buffer.assign ((size_t) size, 0.0f);

    // At least one sample, so the sweep moves at most one cycle per sample also below 20 Hz.
    window = std::max (1.0f, (float) (sampleRate * 0.05));
    reset();
}

void PitchFx::reset()
{
    for (auto& line : lines)
        clearRing (line);
    phase = 0.0f;
}

void PitchFx::setParams (const FxParams& params)
{
    // Written so that any value, also a NaN or a huge one from a restored state, picks an
    // interval without an out-of-range float-to-int conversion.
    const float x = 5.0f * params.p0;
    const int k = x >= 4.0f ? 4 : (x >= 1.0f ? (int) x : 0);
    ratio = std::pow (2.0f, intervals[k] / 12.0f);
}

void PitchFx::process (float** channels, int numChannels, int numSamples)
{
    const float inc = (1.0f - ratio) / window;

    for (int n = 0; n < numSamples; ++n)
    {
        phase += inc;
        if (phase >= 1.0f)
            phase -= 1.0f;
        if (phase < 0.0f)
            phase += 1.0f;

        float b = phase + 0.5f;
        if (b >= 1.0f)
            b -= 1.0f;

        // Each tap is silent exactly where its delay jumps (its own phase wrapping).
        const float s = std::sin (phase * 3.1415927f);
        const float wA = s * s;
        const float wB = 1.0f - wA;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& line = lines[c];
            pushSample (line, channels[c][n]);

            const float tapB = readDelayed (line, window * b + 2.0f);
            const float tapA = readDelayed (line, window * phase + 2.0f);
            channels[c][n] = tapA * wA + tapB * wB;
        }
    }
}

} // namespace lv
