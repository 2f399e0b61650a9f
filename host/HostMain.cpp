// lvhost: loads the built VST3 bundle through JUCE's VST3 hosting, the way a DAW does.
//
//   lvhost info BUNDLE
//   lvhost render BUNDLE [--in IN.wav] --out OUT.wav [--rate R] [--block N] [--bpm B]
//                        [--state FILE] [--save-state FILE]

#include "HostCommon.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <iostream>
#include <map>

namespace lvhost
{
int runScreenshot (const juce::StringArray& args);

#if JUCE_WINDOWS
juce::StringArray wideCommandLineArguments();
#endif
}

namespace
{
using lvhost::Failure;

//==============================================================================
// Command-line options of the form --name value.
struct Options
{
    Options (const juce::StringArray& args, int first, const juce::StringArray& known)
    {
        // Arguments are consumed in pairs, starting at first so that the command and the bundle
        // are skipped. The inner ++i steps over the value, and a repeated option keeps its last
        // value.
        for (int i = first; i < args.size(); ++i)
        {
            const auto& name = args[i];

            if (! known.contains (name))
                throw Failure ("unknown argument: " + name.toStdString());

            if (i + 1 >= args.size())
                throw Failure ("missing value after " + name.toStdString());

            values[name] = args[++i];
        }
    }

    bool has (const juce::String& name) const { return values.count (name) > 0; }
    juce::String get (const juce::String& name) const { return has (name) ? values.at (name) : juce::String(); }

    // An absent option returns the fallback without a range check; a given one must lie in lo..hi,
    // both ends included. With a range of 1..65536, --block 0 throws and --block 1 passes.
    double number (const juce::String& name, double fallback, double lo, double hi) const
    {
        if (! has (name))
            return fallback;

        const auto text = get (name).trim();
        // getDoubleValue gives 0 for text with no number in it, so a word such as "fast" has to be
        // rejected before the conversion.
        if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
            throw Failure ("not a number for " + name.toStdString() + ": " + text.toStdString());

        const auto v = text.getDoubleValue();
        // The negated form also rejects NaN, which would slip through a test for v < lo or v > hi.
        if (! (v >= lo && v <= hi))
            throw Failure (name.toStdString() + " out of range: " + text.toStdString());

        return v;
    }

    std::map<juce::String, juce::String> values;
};

juce::File fileArgument (const juce::String& path)
{
    // A relative path is resolved against the working directory; an absolute one replaces it.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

//==============================================================================
// info: the module's own factory records, then the parameters a host sees.

juce::String fixedText (const char* text, size_t width, bool& zeroFilled)
{
    // A field that is completely full has no terminator, so the length is capped at width. The
    // bytes after the text are then checked for zero. zeroFilled is only ever cleared here, which
    // lets one flag collect the verdict over many fields.
    const auto length = strnlen (text, width);
    for (size_t i = length; i < width; ++i)
        if (text[i] != 0)
            zeroFilled = false;
    return juce::String (juce::CharPointer_UTF8 (text), length);
}

juce::String wideText (const Steinberg::char16* text, size_t width)
{
    juce::String s;
    // The width test comes before the read, so an unterminated field is not overrun.
    for (size_t i = 0; i < width && text[i] != 0; ++i)
        s += juce::String::charToString ((juce::juce_wchar) text[i]);
    return s;
}

juce::String classIdHex (const Steinberg::TUID cid)
{
    // A group size of 0 means no spaces, so the 16 bytes print as 32 hex digits in memory order.
    return juce::String::toHexString (cid, 16, 0).toUpperCase();
}

void printFactory (const juce::File& bundle)
{
    // The module is opened directly, without JUCE's hosting, so the records print as the module
    // itself fills them in.
    const auto binary = lvhost::moduleInBundle (bundle);

    juce::DynamicLibrary library;
    if (! library.open (binary.getFullPathName()))
        throw Failure ("cannot open module " + binary.getFullPathName().toStdString());

    using ModuleEntryFn = bool (*) (void*);
    using ModuleExitFn = bool (*)();
    using GetFactoryFn = Steinberg::IPluginFactory* (*)();

    // ModuleEntry and ModuleExit are optional here and skipped when the module does not export
    // them; only GetPluginFactory is required.
    auto entry = (ModuleEntryFn) library.getFunction ("ModuleEntry");
    auto exitFn = (ModuleExitFn) library.getFunction ("ModuleExit");
    auto getFactory = (GetFactoryFn) library.getFunction ("GetPluginFactory");

    if (getFactory == nullptr)
        throw Failure ("module exports no GetPluginFactory");

    // The entry function has to run before the factory is requested, since it is where a module
    // sets itself up.
    if (entry != nullptr)
        entry (library.getNativeHandle());

    auto* factory = getFactory();
    if (factory == nullptr)
        throw Failure ("GetPluginFactory returned nothing");

    // Starting from zeroed memory matters for the zeroFilled result: any non-zero byte found
    // behind a text was written by the module, not left over from the stack.
    Steinberg::PFactoryInfo info {};
    factory->getFactoryInfo (&info);

    bool zeroFilled = true;
    std::cout << "factory.vendor: " << fixedText (info.vendor, sizeof (info.vendor), zeroFilled) << "\n"
              << "factory.url: " << fixedText (info.url, sizeof (info.url), zeroFilled) << "\n"
              << "factory.email: " << fixedText (info.email, sizeof (info.email), zeroFilled) << "\n"
              << "factory.flags: " << info.flags << "\n";

    // Both pointers stay null when the factory lacks the newer interface, and the matching lines
    // are then left out of the listing.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    Steinberg::IPluginFactory3* factory3 = nullptr;
    factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2);
    factory->queryInterface (Steinberg::IPluginFactory3::iid, (void**) &factory3);

    const auto numClasses = factory->countClasses();
    std::cout << "factory.classes: " << numClasses << "\n";

    for (Steinberg::int32 i = 0; i < numClasses; ++i)
    {
        const auto prefix = "class[" + std::to_string (i) + "].";

        // A fresh zeroed record for each class keeps text from the previous class out of this one.
        Steinberg::PClassInfo basic {};
        factory->getClassInfo (i, &basic);
        std::cout << prefix << "cid: " << classIdHex (basic.cid) << "\n"
                  << prefix << "cardinality: " << basic.cardinality << "\n"
                  << prefix << "category: " << fixedText (basic.category, sizeof (basic.category), zeroFilled) << "\n"
                  << prefix << "name: " << fixedText (basic.name, sizeof (basic.name), zeroFilled) << "\n";

        if (factory2 != nullptr)
        {
            Steinberg::PClassInfo2 info2 {};
            factory2->getClassInfo2 (i, &info2);
            std::cout << prefix << "classFlags: " << info2.classFlags << "\n"
                      << prefix << "subCategories: " << fixedText (info2.subCategories, sizeof (info2.subCategories), zeroFilled) << "\n"
                      << prefix << "vendor: " << fixedText (info2.vendor, sizeof (info2.vendor), zeroFilled) << "\n"
                      << prefix << "version: " << fixedText (info2.version, sizeof (info2.version), zeroFilled) << "\n"
                      << prefix << "sdkVersion: " << fixedText (info2.sdkVersion, sizeof (info2.sdkVersion), zeroFilled) << "\n";
        }

        if (factory3 != nullptr)
        {
            Steinberg::PClassInfoW infoW {};
            factory3->getClassInfoUnicode (i, &infoW);
            std::cout << prefix << "unicode.name: " << wideText (infoW.name, std::size (infoW.name)) << "\n"
                      << prefix << "unicode.vendor: " << wideText (infoW.vendor, std::size (infoW.vendor)) << "\n"
                      << prefix << "unicode.version: " << wideText (infoW.version, std::size (infoW.version)) << "\n"
                      << prefix << "unicode.sdkVersion: " << wideText (infoW.sdkVersion, std::size (infoW.sdkVersion)) << "\n";
        }
    }

    std::cout << "factory.zeroFilled: " << (zeroFilled ? 1 : 0) << "\n";

    // Each successful queryInterface added a reference, so all three are released. This must
    // happen before the exit function runs and before library unloads the code on return, because
    // release is itself code in the module.
    if (factory3 != nullptr) factory3->release();
    if (factory2 != nullptr) factory2->release();
    factory->release();

    if (exitFn != nullptr)
        exitFn();
}

int runInfo (const juce::StringArray& args)
{
    if (args.size() != 2)
        throw Failure ("usage: lvhost info BUNDLE");

    const auto bundle = lvhost::findBundle (args[1]);
    // The raw module is closed again before JUCE loads the same bundle, so the two uses do not
    // overlap.
    printFactory (bundle);

    // No audio is processed here; the rate and block size only serve to create the instance.
    auto plugin = lvhost::loadPlugin (bundle.getFullPathName(), 48000.0, 512);
    const auto& params = plugin->getParameters();
    std::cout << "parameters: " << params.size() << "\n";

    for (auto* p : params)
    {
        juce::String id;
        // Only hosted parameters carry an ID; for any other kind the id prints empty.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            id = hosted->getParameterID();

        std::cout << "param[" << p->getParameterIndex() << "]: id=" << id
                  << " name=\"" << p->getName (128) << "\""
                  << " default=" << p->getDefaultValue()
                  << " automatable=" << (p->isAutomatable() ? 1 : 0)
                  << (p == plugin->getBypassParameter() ? " hostBypass=1" : "") << "\n";
    }

    return 0;
}

//==============================================================================
// render: a WAV (or a generated signal) through one instance, block by block.

struct TempoPlayHead : juce::AudioPlayHead
{
    // Built afresh on each call from the fields below, so the render loop only has to move
    // samplePosition. At 48000 Hz, position 24000 reports 0.5 seconds. The transport reports
    // playing throughout, at a constant tempo.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / sampleRate);
        info.setIsPlaying (true);
        info.setTimeSignature (TimeSignature {});
        return info;
    }

    double bpm = 120.0, sampleRate = 48000.0;
    juce::int64 samplePosition = 0;
};

juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    if (! file.existsAsFile())
        throw Failure ("input file not found: " + file.getFullPathName().toStdString());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw Failure ("cannot read audio file " + file.getFullPathName().toStdString());

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Failure ("input must be mono or stereo");

    // AudioBuffer counts samples in int, so a longer file would be cut short by the cast below.
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max())
        throw Failure ("input file is too long");

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // Overwrites the caller's rate, so the plug-in and the output file both run at the input's own
    // rate.
    sampleRate = reader->sampleRate;
    return buffer;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // createOutputStream appends to an existing file, so old content has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        throw Failure ("cannot write " + file.getFullPathName().toStdString());

    juce::WavAudioFormat wav;
    // The writer gets a raw pointer while the unique_ptr still owns the stream, so a failed
    // creation does not leak it. JUCE writes 32-bit WAV as floating point, which keeps samples
    // beyond full scale unclipped.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        throw Failure ("cannot write " + file.getFullPathName().toStdString());

    stream.release(); // the writer owns the stream now
    if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
    {
        // Closes the file before deleting it; Windows does not delete a file that is still open.
        writer.reset();
        file.deleteFile();
        throw Failure ("cannot write " + file.getFullPathName().toStdString());
    }
}

int runRender (const juce::StringArray& args)
{
    // A second argument starting with -- means the bundle was left out, so the usage text is shown
    // instead of a failed bundle search.
    if (args.size() < 2 || args[1].startsWith ("--"))
        throw Failure ("usage: lvhost render BUNDLE [--in IN.wav] --out OUT.wav [--rate R] [--block N] [--bpm B] [--state FILE] [--save-state FILE]");

    const Options options (args, 2, { "--in", "--out", "--rate", "--block", "--bpm", "--state", "--save-state" });

    if (! options.has ("--out"))
        throw Failure ("render needs --out OUT.wav");

    const int block = (int) options.number ("--block", 512, 1, 65536);
    const double bpm = options.number ("--bpm", 120.0, -1.0e6, 1.0e6);

    // The input is rendered at its own rate; relabelling it would change its pitch and tempo.
    if (options.has ("--in") && options.has ("--rate"))
        throw Failure ("--rate cannot be used with --in: the input is rendered at its own sample rate");

    // Not const because readWav replaces it; the option or its default only counts for the
    // generated signal.
    double sampleRate = options.number ("--rate", 48000.0, 8000.0, 384000.0);
    auto audio = options.has ("--in") ? readWav (fileArgument (options.get ("--in")), sampleRate)
                                      : lvhost::makeTestSignal (sampleRate);

    juce::MemoryBlock state;
    // Read before the plug-in is loaded, so an unreadable file ends the command early.
    if (options.has ("--state"))
        state = lvhost::readStateFile (fileArgument (options.get ("--state")));

    auto plugin = lvhost::loadPlugin (args[1], sampleRate, block);

    // Input and output take the channel count of the audio, because the loop below processes one
    // buffer in place. The layout has to be settled before prepareToPlay.
    const auto set = audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! plugin->setBusesLayout (layout))
        throw Failure ("the plug-in refused the " + set.getDescription().toStdString() + " layout");

    // Applied before prepareToPlay, so processing starts from the restored settings. An empty
    // block here means that --state was not given.
    if (! state.isEmpty())
        lvhost::applyPluginState (*plugin, state);

    TempoPlayHead playHead;
    playHead.bpm = bpm;
    playHead.sampleRate = sampleRate;
    plugin->setPlayHead (&playHead);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, block);

    juce::AudioBuffer<float> chunk (audio.getNumChannels(), block);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = juce::jmin (block, audio.getNumSamples() - start);
        // The last block may be shorter: 1000 samples at block 512 run as 512 and then 488. The
        // final true reuses the memory already allocated, which suffices because n never exceeds
        // block.
        chunk.setSize (audio.getNumChannels(), n, false, false, true);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            chunk.copyFrom (ch, 0, audio, ch, start, n);

        // Set before processBlock, so the plug-in sees the position of the block's first sample.
        playHead.samplePosition = start;
        plugin->processBlock (chunk, midi);

        // The result goes back over the input it came from, so audio holds the finished render
        // after the loop and the output has exactly the input's length.
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.copyFrom (ch, start, chunk, ch, 0, n);
    }

    plugin->releaseResources();

    // Taken after the last block, so it includes any change the plug-in made to its state while
    // processing.
    const auto finalState = lvhost::getPluginState (*plugin);

    // Each output is written under a temporary name in its own folder and takes its real name
    // only once everything has succeeded; a failure leaves no output behind.
    const auto outFile = fileArgument (options.get ("--out"));
    juce::TemporaryFile outTemp (outFile, juce::TemporaryFile::useHiddenFile);
    writeWav (outTemp.getFile(), audio, sampleRate);

    std::unique_ptr<juce::TemporaryFile> stateTemp;
    if (options.has ("--save-state"))
    {
        stateTemp = std::make_unique<juce::TemporaryFile> (fileArgument (options.get ("--save-state")),
                                                           juce::TemporaryFile::useHiddenFile);
        // writeStateFile picks its format from the file name. The temporary file keeps the
        // target's extension, so a .lurren target still gets XML text.
        lvhost::writeStateFile (finalState, stateTemp->getFile());
    }

    // Runs before either file takes its real name, because it throws when an expected parameter is
    // missing.
    const auto lineUp = lvhost::describeLineUp (finalState, *plugin);

    if (stateTemp != nullptr && ! stateTemp->overwriteTargetFileWithTemporary())
        throw Failure ("cannot write state file " + stateTemp->getTargetFile().getFullPathName().toStdString());

    if (! outTemp.overwriteTargetFileWithTemporary())
        throw Failure ("cannot write " + outFile.getFullPathName().toStdString());

    // Printed only after both files are in place, so a failed command does not print a line-up.
    for (const auto& line : lineUp)
        std::cout << line << "\n";

    std::cout << "wrote " << outFile.getFullPathName() << " (" << audio.getNumChannels() << " ch, "
              << audio.getNumSamples() << " samples at " << sampleRate << " Hz)\n";
    return 0;
}

int run (const juce::StringArray& args)
{
    // Reading args[0] relies on main having turned away an empty list.
    const auto command = args[0];

    if (command == "info")       return runInfo (args);
    if (command == "render")     return runRender (args);
    if (command == "screenshot") return lvhost::runScreenshot (args);

    throw Failure ("unknown command: " + command.toStdString() + " (use info, render or screenshot)");
}

} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    // Starts at 1 to leave out the program name, so args[0] is the command.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));
   #if JUCE_WINDOWS
    // On Windows this replaces what the loop above collected.
    args = lvhost::wideCommandLineArguments();
   #endif

    if (args.isEmpty())
    {
        std::cerr << "lvhost: usage: lvhost info|render|screenshot BUNDLE [options]\n";
        // Exit code 2 means no command was given; 1 means a command failed.
        return 2;
    }

    // Lives outside the try block, so plug-in instances and other locals of a command are
    // destroyed while JUCE is still running.
    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        return run (args);
    }
    catch (const std::exception& e)
    {
        // Failure derives from std::runtime_error, so it arrives here along with library
        // exceptions. The command's locals are already unwound by then, which has removed its
        // temporary files.
        std::cerr << "lvhost: " << e.what() << "\n";
        return 1;
    }
}
