#include "CrushFx.h"
#include "QuantiseGrid.h"

namespace lv
{

void CrushFx::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    (void) sampleRate;
    (void) maxBlockSize;
    (void) numChannels;
}

void CrushFx::reset()
{
    counter = 0;
    held[0] = 0.0f;
    held[1] = 0.0f;
}

void CrushFx::setParams (const FxParams& params)
{
    levels = levelsForBits (6.0f * params.p0 + 4.0f);   // 4..10 bits
    // 10 only at p1 = 1 exactly. Bounded before the conversion, which is undefined for huge
    // values; anything below 1 already held for one sample.
    holdFactor = 1 + (int) boundedValue (9.0f * params.p1, 0.0f, 1.0e9f);
}

void CrushFx::process (float** channels, int numChannels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (counter == 0)
            for (int c = 0; c < numChannels; ++c)
                held[c] = quantiseToGrid (channels[c][i], levels);

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = held[c];

        // ">=" rather than "==": a hold shortened below the running count ends at once.
        if (++counter >= holdFactor)
            counter = 0;
    }
}

} // namespace lv
