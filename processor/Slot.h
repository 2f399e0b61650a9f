#pragma once

#include "../effects/Fx.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

// One of the four chain positions. The shared fields are written by other threads following
// the writers' rule (p0, p1, p2, then type, then ++version); everything from activeType on
// belongs to the audio thread.
struct Slot
{
    Slot();

    void prepare (double sampleRate, int maxBlockSize, int numChannels);
    void process (float** channels, int numChannels, int numSamples, float targetAmount, double bpm);

    // Stores new settings and type by the writers' rule.
    void store (int newType, const lv::FxParams& params);

    std::atomic<int32_t> type { 0 };
    std::atomic<int32_t> version { 0 };
    std::atomic<float> p0 { 0.0f }, p1 { 0.0f }, p2 { 0.0f };
    std::atomic<bool> locked { false };

    std::unique_ptr<lv::Fx> units[20];

    int32_t activeType = 0;
    int32_t previousType = 0;
    int32_t lastVersion = -1;
    int32_t fadeRemaining = 0;
    int32_t fadeLength = 1;

    juce::AudioBuffer<float> dryBuffer, wetBuffer, fadeOutBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amount;

private:
    // setBpm and process on one of the slot's buffers, which holds a copy of `input`. An output
    // that is not finite is replaced by `input`, and the unit is reset.
    static void runUnit (lv::Fx& unit, float** buffer, float* const* input, int numChannels, int numSamples, double bpm);

    lv::Fx* unitFor (int32_t id) const noexcept
    {
        return (id >= 1 && id <= 19) ? units[id].get() : nullptr;
    }

    JUCE_DECLARE_NON_COPYABLE (Slot)
};
