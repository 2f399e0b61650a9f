#pragma once

// Shared pieces of the lvhost commands: loading the bundle through JUCE's VST3 hosting and
// moving the plug-in's own saved state in and out of a hosted instance.

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <stdexcept>

namespace lvhost
{

// Thrown for anything that ends a command with a one-line error.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The .vst3 bundle folder for a path that names the bundle or a file inside it.
juce::File findBundle (const juce::String& path);

// The module binary inside a bundle, where this platform's hosts look for it.
juce::File moduleInBundle (const juce::File& bundle);

// Loads the bundle's plug-in; throws Failure when it does not load.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize);

// A few seconds of tones and decaying noise bursts, stereo, the same on every run.
juce::AudioBuffer<float> makeTestSignal (double sampleRate);

// The root element of the plug-in's state.
inline constexpr const char* kStateRoot = "LurrenVimbo";

// Reads a state file in the plug-in's binary form: a saved state ("VC2!" ...) as it is, the
// plain XML text of a preset wrapped as a host would keep it.
juce::MemoryBlock readStateFile (const juce::File& file);

// Hands the plug-in's own binary state to the hosted instance, as a host restores a project,
// whatever it holds. Then throws Failure when the instance did not apply it: text its parse
// path refuses, or a tree with another root.
void applyPluginState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// The plug-in's own binary state, as the hosted instance reports it.
juce::MemoryBlock getPluginState (juce::AudioPluginInstance& plugin);

// Writes the state as binary, or as preset-style XML text when the name ends in .lurren or .xml.
void writeStateFile (const juce::MemoryBlock& state, const juce::File& file);

// One line per slot: number, type name, rarity label, amount, bypass and lock. The line-up and
// locks come from the state, amounts and bypasses from the instance's parameters.
juce::StringArray describeLineUp (const juce::MemoryBlock& state, const juce::AudioProcessor& plugin);

} // namespace lvhost
