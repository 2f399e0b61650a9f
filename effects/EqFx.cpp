#include "EqFx.h"

#include <cmath>

namespace lv
{

void EqFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    (void) maxBlockSize;
    (void) numChannels;
    sampleRate = newSampleRate;

    // A flat peak until the first setParams. Two separate objects, created here, so setParams
    // can overwrite them in place on the audio thread.
    using Coeffs = juce::dsp::IIR::Coefficients<float>;
    for (auto& filter : filters)
        filter.coefficients = new Coeffs (juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate, 1000.0f, 1.0f, 1.0f));

    reset();
}

void EqFx::reset()
{
    for (auto& filter : filters)
        filter.reset();
}

void EqFx::setParams (const FxParams& params)
{
    // Never flat: the gain jumps from about -3 dB to +3 dB across p2 = 0.5.
    const float sign = params.p2 < 0.5f ? -1.0f : 1.0f;
    const float gainDb = (2.0f * std::abs (params.p2 - 0.5f) * 6.0f + 3.0f) * sign;
    const float gain = juce::Decibels::decibelsToGain (gainDb);

    using Array = juce::dsp::IIR::ArrayCoefficients<float>;
    std::array<float, 6> values;

    if (params.p0 < 0.33f)
        values = Array::makeLowShelf (sampleRate, std::pow (5.0f, params.p1) * 80.0f, 0.7f, gain);
    else if (params.p0 < 0.66f)
        values = Array::makePeakFilter (sampleRate, std::pow (20.0f, params.p1) * 250.0f, 1.2f, gain);
    else
        values = Array::makeHighShelf (sampleRate, std::pow (4.0f, params.p1) * 2500.0f, 0.7f, gain);

    // Written into the existing objects with the filter states kept, so a change does not click.
    for (auto& filter : filters)
        *filter.coefficients = values;
}

void EqFx::process (float** channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& filter = filters[c];
        float* samples = channels[c];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = filter.processSample (samples[i]);
    }
}

} // namespace lv
