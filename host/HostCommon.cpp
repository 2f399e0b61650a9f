/*
 * Finds and loads a VST3 bundle, and moves the plug-in's state between files and a hosted
 * instance. A state file becomes one binary block, goes into the instance inside a host-style XML
 * wrapper, and comes back out by undoing that wrapper. The functions share no state; they pass
 * memory blocks and the instance between them and report trouble by throwing Failure. The line-up
 * report and the repeatable test signal serve the commands built on top.
 */
#include "HostCommon.h"
#include "FxCatalogue.h"
#include "StateText.h"

namespace lvhost
{

juce::File findBundle (const juce::String& path)
{
    // The path itself is tested first, then each parent, so X.vst3/Contents/a.so gives X.vst3. The
    // loop ends at the file system root, which is its own parent. An existing path with no bundle
    // folder around it is returned as it is.
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    for (auto f = file; f != f.getParentDirectory(); f = f.getParentDirectory())
        if (f.hasFileExtension (".vst3") && f.isDirectory())
            return f;

    if (! file.exists())
        throw Failure ("bundle not found: " + path.toStdString());

    return file;
}

// For Foo.vst3 this gives Contents/x86_64-linux/Foo.so on Linux, Contents/x86_64-win/Foo.vst3 on
// Windows and Contents/MacOS/Foo otherwise. Nothing checks that the file exists.
juce::File moduleInBundle (const juce::File& bundle)
{
   #if JUCE_LINUX || JUCE_BSD
    return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
   #elif JUCE_WINDOWS
    return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
   #else
    return bundle.getChildFile ("Contents/MacOS").getChildFile (bundle.getFileNameWithoutExtension());
   #endif
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize)
{
    const auto bundle = findBundle (bundlePath);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
   #if JUCE_WINDOWS
    // JUCE 7.0.5 calls LoadLibrary on the exact path it gets: the module inside the bundle.
    format.findAllTypesForFile (types, moduleInBundle (bundle).getFullPathName());
   #else
    format.findAllTypesForFile (types, bundle.getFullPathName());
   #endif

    if (types.isEmpty())
        throw Failure ("no VST3 plug-in could be loaded from " + bundle.getFullPathName().toStdString());

    juce::String error;
    // Only the first type found is instantiated, so further plug-ins in the same bundle are
    // ignored.
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        throw Failure ("the plug-in did not load: " + error.toStdString());

    return instance;
}

juce::MemoryBlock readStateFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        throw Failure ("cannot read state file " + file.getFullPathName().toStdString());

    // The size test comes first so that memcmp never reads past a file shorter than the four-byte
    // tag.
    if (data.getSize() >= 4 && std::memcmp (data.getData(), "VC2!", 4) == 0)
        return data;

    // The text goes into the wrapper unparsed, so the plug-in sees what the file holds.
    auto wrapped = lv::wrapStateText (data.getData(), data.getSize());
    // An empty wrapper is the failure signal here, so it must not travel on as a state: callers
    // read an empty block as no state given.
    if (wrapped.isEmpty())
        throw Failure ("state file is too large: " + file.getFullPathName().toStdString());

    return wrapped;
}

void applyPluginState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    // JUCE's VST3 hosting keeps a host-side wrapper around the component's own state.
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
    // The state is handed over before it is checked, so even a state that ends in Failure has
    // already reached the instance.
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());

    // The instance ignores a state it cannot read or that is not its own, and says nothing;
    // the same parse rules tell whether it applied this one.
    const auto xml = lv::parseStateBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr)
        throw Failure ("the state was not applied: it is neither a saved state nor XML text the plug-in accepts");

    if (! xml->hasTagName (kStateRoot))
        throw Failure ("the state was not applied: its root is <" + xml->getTagName().toStdString()
                       + ">, not the plug-in's <" + kStateRoot + ">");
}

juce::MemoryBlock getPluginState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    juce::MemoryBlock component;
    // If the wrapper does not parse or has no IComponent child, component stays empty and the
    // check further down throws.
    if (auto wrapper = lv::parseStateBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = wrapper->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());

    // The component appends JUCE's private data after the plug-in's own block; keep only ours.
    if (component.getSize() >= 9 && std::memcmp (component.getData(), "VC2!", 4) == 0)
    {
        // The block is a 4-byte tag, a 4-byte little-endian text length, the text and a closing
        // zero, hence the 9: a length of 100 keeps 109 bytes. Widening to size_t before adding
        // keeps a huge length from wrapping in 32 bits on 64-bit builds.
        const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
        const auto total = (size_t) length + 9;
        // A length that claims more than the block holds leaves the block untrimmed.
        if (total <= component.getSize())
            component.setSize (total);
    }

    if (component.isEmpty())
        throw Failure ("the plug-in reported no state");

    return component;
}

void writeStateFile (const juce::MemoryBlock& state, const juce::File& file)
{
    bool ok = false;

    // A state that does not parse leaves ok false, so the XML branch then fails like a write
    // error.
    if (file.hasFileExtension (".lurren;.xml"))
    {
        if (auto xml = lv::parseStateBinary (state.getData(), (int) state.getSize()))
            ok = xml->writeTo (file);
    }
    else
    {
        ok = file.replaceWithData (state.getData(), state.getSize());
    }

    if (! ok)
        throw Failure ("cannot write state file " + file.getFullPathName().toStdString());
}

juce::StringArray describeLineUp (const juce::MemoryBlock& state, const juce::AudioProcessor& plugin)
{
    static const char* const labels[] = { "N", "R", "SR", "SSR" };
    juce::StringArray lines;

    auto xml = lv::parseStateBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return lines;

    // The instance's own values: a saved state may leave a parameter's value out. A hosted
    // parameter is known by its name; amounts run linearly from 0 to 100.
    auto paramValue = [&plugin] (const juce::String& name) {
        // A linear search by exact name; a renamed parameter makes the whole report throw instead
        // of printing a wrong value.
        for (auto* p : plugin.getParameters())
            if (p->getName (128) == name)
                return (double) p->getValue();
        throw Failure ("the plug-in has no parameter " + name.toStdString());
    };

    const auto* slotsXml = xml->getChildByName ("SLOTS");
    if (slotsXml == nullptr)
        return lines;

    // The clamp keeps the index inside the four labels: a pull of 7 prints SSR, and a missing
    // attribute reads as 0 and prints N.
    lines.add ("pull: " + juce::String (labels[juce::jlimit (0, 3, slotsXml->getIntAttribute ("pull"))])
               + (slotsXml->getBoolAttribute ("glock") ? "  (global lock on)" : ""));

    int index = 0;
    for (auto* slotXml : slotsXml->getChildIterator())
    {
        // Children beyond the fourth are not reported.
        if (index >= 4)
            break;

        const auto& info = getFxTypeInfo (slotXml->getIntAttribute ("type"));
        const bool empty = slotXml->getIntAttribute ("type") <= 0;
        const auto fx = "FX " + juce::String (index + 1);

        // Padding the type column to 20 characters keeps the amounts aligned. A parameter value of
        // 0.5 prints as 50.0%.
        lines.add ("slot " + juce::String (index + 1) + ": "
                   + (empty ? juce::String ("(empty)").paddedRight (' ', 20)
                            : (juce::String (info.name) + " [" + labels[info.rarity] + "]").paddedRight (' ', 20))
                   + " amount " + juce::String (100.0 * paramValue (fx + " Amount"), 1) + "%"
                   + "  bypass " + (paramValue (fx + " Bypass") > 0.5 ? "on " : "off")
                   + "  lock " + (slotXml->getBoolAttribute ("locked") ? "on" : "off"));
        ++index;
    }

    return lines;
}

juce::AudioBuffer<float> makeTestSignal (double sampleRate)
{
    const int length = (int) (3.0 * sampleRate);
    juce::AudioBuffer<float> signal (2, length);
    // The fixed seed makes the noise identical on each run, so renders can be compared.
    juce::Random random (20261231);
    const int burstEvery = (int) (0.5 * sampleRate);
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        // The envelope restarts at 1 every half second and falls to 1/e in 20 ms: at 48000 Hz,
        // every 24000 samples with a decay constant of 960.
        const float burst = (float) std::exp (-(double) (i % burstEvery) / (0.02 * sampleRate));
        const float noise = (random.nextFloat() * 2.0f - 1.0f) * 0.3f * burst;
        // Peaks cannot exceed 0.25 + 0.15 + 0.3 = 0.7, which leaves headroom. The tones differ per
        // channel while the noise is common to both.
        signal.setSample (0, i, (float) (0.25 * std::sin (twoPi * 220.0 * t) + 0.15 * std::sin (twoPi * 331.0 * t)) + noise);
        signal.setSample (1, i, (float) (0.25 * std::sin (twoPi * 277.0 * t) + 0.15 * std::sin (twoPi * 415.0 * t)) + noise);
    }

    return signal;
}

} // namespace lvhost
