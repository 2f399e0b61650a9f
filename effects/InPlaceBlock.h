#pragma once

#include "Fx.h"
#include <juce_dsp/juce_dsp.h>

namespace lv
{

// The units that wrap a JUCE DSP processor prepare it with the slot's figures and run it in
// place on the slot's channel pointers, as one block of exactly numChannels channels.
inline juce::dsp::ProcessSpec makeSpec (double sampleRate, int maxBlockSize, int numChannels) noexcept
{
    return { sampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels };
}

// JUCE's oscillators wrap their phase by subtracting 2 pi in a loop: a rate far above the sample
// rate costs one pass per cycle and a huge one never ends. JUCE takes 0 to 100 Hz; settings in 0..1
// give at most 2 Hz.
inline float lfoRateHz (float rate) noexcept
{
    return boundedValue (rate, 0.0f, 99.0f);
}

template <typename Processor>
void processInPlace (Processor& processor, float** channels, int numChannels, int numSamples) noexcept
{
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
    processor.process (juce::dsp::ProcessContextReplacing<float> (block));
}

} // namespace lv
