#pragma once

#include <juce_dsp/juce_dsp.h>

namespace lv
{

// The units that wrap a JUCE DSP processor prepare it with the slot's figures and run it in
// place on the slot's channel pointers, as one block of exactly numChannels channels.
inline juce::dsp::ProcessSpec makeSpec (double sampleRate, int maxBlockSize, int numChannels) noexcept
{
    return { sampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels };
}

template <typename Processor>
void processInPlace (Processor& processor, float** channels, int numChannels, int numSamples) noexcept
{
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
    processor.process (juce::dsp::ProcessContextReplacing<float> (block));
}

} // namespace lv
