/*
 * Declares the plug-in's processor and the state that its audio path shares with the controls.
 * Values that cross threads are atomics: the slots, the lock and rarity, and the parameter values
 * behind the cached pointers. Scope samples cross through a FIFO that guards a plain float array.
 * The buffers and smoothing used while rendering are private to the audio path and set up in
 * prepareToPlay.
 */
#pragma once

#include "FxCatalogue.h"
#include "Slot.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

class LurrenVimboProcessor : public juce::AudioProcessor
{
public:
    LurrenVimboProcessor();
    ~LurrenVimboProcessor() override;

    const juce::String getName() const override { return "LurrenVimbo"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    // A fixed figure, reported whichever effects are loaded.
    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Pull and slot control (message thread).
    void pull();
    void setParam (const juce::String& paramId, float plainValue);
    void toggleParam (const juce::String& paramId);
    bool isSoloed (int index) const;
    static juce::String bypassParamId (int index);

    // Saved state, shared with preset files.
    std::unique_ptr<juce::XmlElement> createStateXml();
    // Replaces parameters as well as slots, and ignores a tree whose root type differs from that
    // of apvts.
    void applyStateXml (const juce::XmlElement& xml);

    juce::AudioProcessorValueTreeState apvts;
    std::array<Slot, 4> slots;
    std::atomic<int32_t> lastPullRarity { 0 };
    // While set, pull() returns at once and changes nothing; locks on single slots only shield
    // those slots.
    std::atomic<bool> globalLock { false };
    // The capacity must match the length of scopeBuffer, since the FIFO's indices address that
    // array directly.
    juce::AbstractFifo scopeFifo { 8192 };
    std::unique_ptr<float[]> scopeBuffer;

    // apvts owns the values behind these pointers; the constructor fills them in.
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;
    std::array<std::atomic<float>*, 4> amtValues {};
    std::array<std::atomic<float>*, 4> bypValues {};

private:
    FxType pickTypeOfRarity (Rarity tier, const std::vector<FxType>& kept);
    void setSlot (int index, FxType type, const lv::FxParams& params);
    void processChunk (float** channels, int numChannels, int numSamples, double bpm);

    juce::AudioBuffer<float> dryCopy;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputMix;
    // Stays at 512 or more, so the chunk loop in processBlock always advances.
    int32_t maxBlockSize = 512;

public:
    // The pull's only source of randomness; public so that tests can seed it.
    juce::Random random;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LurrenVimboProcessor)
};
