#include "Slot.h"
#include "../effects/FxTypes.h"
#include <cstdint>
#include <cstring>

namespace
{
// True when no sample is infinite or NaN, read from the bit patterns so that no floating-point
// flag can fold the test away. The exponent field is all ones exactly for those values; adding one
// to it then carries into the top bit.
bool allFinite (float* const* channels, int numChannels, int numSamples) noexcept
{
    uint32_t carry = 0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* samples = channels[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            carry |= (bits & 0x7f800000u) + 0x00800000u;
        }
    }

    return (carry & 0x80000000u) == 0;
}
} // namespace

Slot::Slot()
{
    amount.setCurrentAndTargetValue (0.0f);

    for (int id = 1; id <= 19; ++id)
        units[id] = lv::createFx (id);

    p0.store (0.5f);
    p1.store (0.5f);
    p2.store (0.5f);
}

void Slot::store (int newType, const lv::FxParams& params)
{
    p0.exchange (params.p0);
    p1.exchange (params.p1);
    p2.exchange (params.p2);
    type.exchange (newType);
    version.fetch_add (1);
}

void Slot::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    for (int id = 1; id <= 19; ++id)
    {
        if (auto* unit = units[id].get())
        {
            unit->prepare (sampleRate, maxBlockSize, numChannels);
            unit->reset();
        }
    }

    dryBuffer.setSize (2, maxBlockSize);
    wetBuffer.setSize (2, maxBlockSize);
    fadeOutBuffer.setSize (2, maxBlockSize);

    amount.reset (sampleRate, 0.05);

    fadeLength = juce::jmax (1, (int) (0.03 * sampleRate));
    fadeRemaining = 0;
    lastVersion = -1;
    activeType = 0;
    previousType = 0;
}

void Slot::runUnit (lv::Fx& unit, float** buffer, float* const* input, int numChannels, int numSamples, double bpm)
{
    unit.setBpm (bpm);
    unit.process (buffer, numChannels, numSamples);

    // Settings far outside 0..1 from a hand-made state can drive a unit unstable. Its output for
    // the chunk is dropped for the slot's input, and the reset clears what it holds, so nothing
    // that is not finite reaches the next slot or stays in a unit; normal settings then sound again.
    if (! allFinite (buffer, numChannels, numSamples))
    {
        unit.reset();

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (buffer[ch], input[ch], numSamples);
    }
}

void Slot::process (float** channels, int numChannels, int numSamples, float targetAmount, double bpm)
{
    const auto v = version.load();

    if (v != lastVersion)
    {
        lastVersion = v;
        const auto t = type.load();
        lv::FxParams params;
        params.p0 = p0.load();
        params.p1 = p1.load();
        params.p2 = p2.load();

        if (t != activeType)
        {
            previousType = activeType;
            activeType = t;

            if (auto* unit = unitFor (t))
            {
                unit->reset();
                unit->setParams (params);
            }

            fadeRemaining = fadeLength;
        }
        else if (auto* unit = unitFor (activeType))
        {
            unit->setParams (params);
        }
    }

    amount.setTargetValue (targetAmount);

    if (activeType == 0 && fadeRemaining == 0)
    {
        amount.skip (numSamples);
        return;
    }

    float* dry[2] = { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1) };
    float* wet[2] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1) };

    for (int ch = 0; ch < numChannels; ++ch)
    {
        juce::FloatVectorOperations::copy (dry[ch], channels[ch], numSamples);
        juce::FloatVectorOperations::copy (wet[ch], channels[ch], numSamples);
    }

    if (auto* unit = unitFor (activeType))
        runUnit (*unit, wet, dry, numChannels, numSamples, bpm);

    if (fadeRemaining > 0)
    {
        float* out[2] = { fadeOutBuffer.getWritePointer (0), fadeOutBuffer.getWritePointer (1) };

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (out[ch], channels[ch], numSamples);

        if (auto* unit = unitFor (previousType))
            runUnit (*unit, out, dry, numChannels, numSamples, bpm);

        for (int i = 0; i < numSamples; ++i)
        {
            const float g = (float) fadeRemaining / (float) fadeLength;

            for (int ch = 0; ch < numChannels; ++ch)
                wet[ch][i] = wet[ch][i] * (1.0f - g) + out[ch][i] * g;

            if (fadeRemaining > 0)
                --fadeRemaining;
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = amount.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = dry[ch][i] + (wet[ch][i] - dry[ch][i]) * a;
    }
}
