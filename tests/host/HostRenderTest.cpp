// Rendering through the real bundle with lvhost: errors, states, determinism, every type.

#include "HostRunner.h"
#include "effects/FxTypes.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "processor/LurrenVimboProcessor.h"
#include "processor/StateText.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

// Each test works in a directory of its own, so file names can repeat between tests and leftovers
// of one can't satisfy another.
struct HostRender : ::testing::Test
{
    juce::File file (const juce::String& name) { return dir.getChildFile (name); }

    // A preset-style state text for the given slot types (amount 100, everything else default).
    juce::File writeState (const juce::String& name, std::vector<int> types, float mix = 100.0f)
    {
        // A processor inside the test writes the file, so the state has the layout the plug-in
        // itself produces. Slots past the end of the list get type 0: { 1, 4, 2 } leaves slot 4
        // empty. The reverse delay test relies on p0 being 0.6.
        LurrenVimboProcessor proc;
        for (size_t i = 0; i < 4; ++i)
        {
            proc.slots[i].store (i < types.size() ? types[i] : 0, { 0.6f, 0.4f, 0.3f });
            proc.setParam ("amt" + juce::String ((int) i), 100.0f);
            proc.setParam ("byp" + juce::String ((int) i), 0.0f);
        }
        proc.setParam ("mix", mix);
        auto f = file (name);
        proc.createStateXml()->writeTo (f);
        return f;
    }

    // A mono tone as a 32-bit WAV file.
    void writeTone (const juce::File& f, double rate, int length)
    {
        juce::AudioBuffer<float> tone (1, length);
        // The step is fixed per sample, so the pitch follows the rate: 0.05 radians is about 175
        // Hz at 22050 Hz and 351 Hz at 44100 Hz.
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the file when it is destroyed, so the tone may
        // be read only after this function returns.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (f.createOutputStream().release(), rate, 1, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    // A file that can't be read gives an empty buffer, so tests see it as zero channels and zero
    // samples.
    static juce::AudioBuffer<float> readWav (const juce::File& f, double* rate = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        if (rate != nullptr)
            *rate = reader->sampleRate;
        return buffer;
    }

    // Compares bit for bit with no tolerance, so even 0.0 and -0.0 count as different. The sizes
    // are compared first because memcmp uses the length of the first buffer for both.
    static bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    HostResult render (juce::StringArray extra)
    {
        // Both go in at the front, so the command ends up first: { "--out", "x.wav" } becomes
        // render, the bundle path, --out, x.wav.
        extra.insert (0, bundlePath());
        extra.insert (0, "render");
        return runHost (extra);
    }

    juce::TemporaryFile tempDir;
    // Initialised from tempDir, which must therefore be declared before it. Only the unique path
    // is used; SetUp creates a directory there.
    juce::File dir { tempDir.getFile() };

    void SetUp() override { ASSERT_TRUE (dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }
};

TEST_F (HostRender, BadInvocationsFailWithOneLineAndWriteNothing)
{
    file ("not-audio.wav").replaceWithText ("this is not a wave file");
    file ("junk.state").replaceWithText ("<<< not xml");
    // Well-formed XML with a foreign root tag, so this case gets past parsing and has to fail on
    // the kind of state.
    file ("other.state").replaceWithText ("<OtherPlugin><SLOTS pull=\"1\"/></OtherPlugin>");
    // A valid input, so the case that adds --rate can only fail on the combination of options.
    writeTone (file ("tone.wav"), 44100.0, 4410);
    const auto out = file ("out.wav").getFullPathName();

    const struct { const char* what; juce::StringArray args; } cases[] = {
        { "no command arguments", { "render" } },
        { "no --out", { "render", bundlePath() } },
        { "unknown option", { "render", bundlePath(), "--out", out, "--loud", "1" } },
        { "option without value", { "render", bundlePath(), "--out" } },
        { "missing input", { "render", bundlePath(), "--in", file ("nope.wav").getFullPathName(), "--out", out } },
        { "unreadable input", { "render", bundlePath(), "--in", file ("not-audio.wav").getFullPathName(), "--out", out } },
        { "bad state file", { "render", bundlePath(), "--state", file ("junk.state").getFullPathName(), "--out", out } },
        { "missing state file", { "render", bundlePath(), "--state", file ("none.state").getFullPathName(), "--out", out } },
        { "another plug-in's state", { "render", bundlePath(), "--state", file ("other.state").getFullPathName(), "--out", out } },
        { "rate with an input", { "render", bundlePath(), "--in", file ("tone.wav").getFullPathName(), "--rate", "48000", "--out", out } },
        { "bad block", { "render", bundlePath(), "--out", out, "--block", "zero" } },
        { "block out of range", { "render", bundlePath(), "--out", out, "--block", "0" } },
        { "bad rate", { "render", bundlePath(), "--out", out, "--rate", "-5" } },
        { "bad bpm", { "render", bundlePath(), "--out", out, "--bpm", "fast" } },
        { "no bundle", { "render", file ("Missing.vst3").getFullPathName(), "--out", out } },
        { "not a bundle", { "render", file ("not-audio.wav").getFullPathName(), "--out", out } },
        { "unknown command", { "play", bundlePath() } },
        { "info without bundle", { "info" } },
    };

    // The cases that name an output share one path, which must still be absent after each of them,
    // so a file written by any case shows up at once.
    for (const auto& c : cases)
    {
        const auto r = runHost (c.args);
        EXPECT_NE (r.exitCode, 0) << c.what;
        EXPECT_EQ (juce::StringArray::fromLines (r.err.trimEnd()).size(), 1) << c.what << ": " << r.err;
        EXPECT_TRUE (r.err.startsWith ("lvhost: ")) << c.what << ": " << r.err;
        EXPECT_FALSE (file ("out.wav").exists()) << c.what;
    }

    // 44100 is the tone's own rate, so this shows that the combination itself is refused, not just
    // a rate that differs from the file's.
    EXPECT_TRUE (runHost ({ "render", bundlePath(), "--in", file ("tone.wav").getFullPathName(), "--rate", "44100", "--out", out })
                     .err.contains ("--rate cannot be used with --in"));
}

// Saved states built to take a host down, through the real bundle in a child process: a crash
// or a signal shows as an exit code other than 1.
TEST_F (HostRender, HostileStatesAreErrorsAndNeverTakeTheHostDown)
{
    // A valid slot that goes into every case, so a state that is wrongly accepted would put a
    // Delay in slot 1.
    const std::string slots = R"(<SLOTS pull="1"><SLOT type="4"/></SLOTS>)";
    const auto repeat = [] (const std::string& text, int times) { std::string r; while (times-- > 0) r += text; return r; };
    // Each opening tag has "/>" inside a quoted attribute, so a depth count that ignores quotes
    // would take it for a closed element. The real depth is 5000, in only 70,000 bytes.
    const auto deep = repeat (R"(<a x="/>">)", 5000) + repeat ("</a>", 5000);
    std::string laughs = R"(<!ENTITY l0 "lol">)";
    // Each entity refers ten times to the one before it. l0 is 3 characters, l1 is 30, and l9
    // would expand to 3,000,000,000.
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + std::to_string (i) + " \"" + repeat ("&l" + std::to_string (i - 1) + ";", 10) + "\">";

    const struct { const char* name; std::string text; bool binary; bool restores; } cases[] = {
        { "entity recursion", R"(<!DOCTYPE LurrenVimbo [<!ENTITY a "&a;">]><LurrenVimbo a="&a;">)" + slots + "&a;</LurrenVimbo>", false, false },
        { "billion laughs", "<!DOCTYPE LurrenVimbo [" + laughs + "]><LurrenVimbo a=\"&l9;\">" + slots + "</LurrenVimbo>", false, false },
        { "nesting hidden in attribute values", "<LurrenVimbo>" + slots + deep + "</LurrenVimbo>", false, false },
        { "the same as host data", "<LurrenVimbo>" + slots + deep + "</LurrenVimbo>", true, false },
        { "an empty processing instruction", "<LurrenVimbo><?" "?>c" + slots + "</LurrenVimbo>", false, false },
        { "cut short", "<LurrenVimbo>" + slots, true, false },
        { "byte order mark and declaration", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LurrenVimbo>" + slots + "</LurrenVimbo>\r\n", false, true },
    };

    for (const auto& c : cases)
    {
        const auto data = c.binary ? lv::wrapStateText (c.text.data(), c.text.size()) : juce::MemoryBlock (c.text.data(), c.text.size());
        ASSERT_TRUE (file ("hostile.state").replaceWithData (data.getData(), data.getSize()));

        const auto r = render ({ "--state", file ("hostile.state").getFullPathName(), "--out", file ("out.wav").getFullPathName(),
                                 "--save-state", file ("saved.lurren").getFullPathName() });

        if (c.restores)
        {
            EXPECT_EQ (r.exitCode, 0) << c.name << ": " << r.err;
            EXPECT_TRUE (field (r.out, "slot 1").startsWith ("Delay [R]")) << c.name << ": " << r.out;
        }
        else
        {
            EXPECT_EQ (r.exitCode, 1) << c.name << ": " << r.err;
            EXPECT_EQ (juce::StringArray::fromLines (r.err.trimEnd()).size(), 1) << c.name << ": " << r.err;
            EXPECT_TRUE (r.err.startsWith ("lvhost: the state was not applied")) << c.name << ": " << r.err;
            EXPECT_FALSE (file ("out.wav").exists()) << c.name;
            EXPECT_FALSE (file ("saved.lurren").exists()) << c.name;
        }

        // Removed after each case, so that files from one can't affect the checks that the next
        // wrote nothing.
        file ("out.wav").deleteFile();
        file ("saved.lurren").deleteFile();
    }
}

TEST_F (HostRender, OutputsAppearOnlyWhenEveryStepSucceeded)
{
    const auto state = writeState ("chain.lurren", { 1 });
    ASSERT_EQ (render ({ "--state", state.getFullPathName(), "--out", file ("out.wav").getFullPathName() }).exitCode, 0);
    juce::MemoryBlock earlier;
    // The bytes of a successful render are kept, to show later that a failed one left the file
    // untouched.
    ASSERT_TRUE (file ("out.wav").loadFileAsData (earlier));

    // The state cannot be saved: neither the new WAV nor an earlier one's replacement appears.
    for (auto name : { "out.wav", "new.wav" })
    {
        // The directory "missing" doesn't exist, so rendering can succeed but saving the state
        // can't. The loop tries this once over an existing output and once with a new name.
        const auto r = render ({ "--state", state.getFullPathName(), "--out", file (name).getFullPathName(), "--bpm", "90",
                                 "--save-state", file ("missing/saved.bin").getFullPathName() });
        EXPECT_EQ (r.exitCode, 1) << r.err;
        EXPECT_TRUE (r.err.startsWith ("lvhost: cannot write")) << r.err;
    }

    juce::MemoryBlock now;
    ASSERT_TRUE (file ("out.wav").loadFileAsData (now));
    EXPECT_EQ (now, earlier);
    EXPECT_FALSE (file ("new.wav").exists());

    // No temporary file is left behind either.
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    // Sorted because a directory lists its entries in no fixed order. The listing includes
    // directories, so it also shows that "missing" wasn't created.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (" "), "chain.lurren out.wav");
}

// The line-up shows what the instance holds: a parameter saved without its value takes its
// default, and must not print as zero.
TEST_F (HostRender, LineUpShowsTheInstancesParameterValues)
{
    // amt0 has no value and must show 50.0%, byp0 is given as on, and byp1 is left out altogether
    // and must show off.
    file ("partial.lurren").replaceWithText (R"(<LurrenVimbo><PARAM id="amt0"/><PARAM id="byp0" value="1.0"/>)"
                                             R"(<PARAM id="amt1" value="12.3"/><SLOTS><SLOT type="4"/><SLOT type="1"/></SLOTS></LurrenVimbo>)");
    const auto r = render ({ "--state", file ("partial.lurren").getFullPathName(), "--out", file ("out.wav").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    // Only the end of the line is compared, which leaves the unit's name and settings out of this
    // test.
    EXPECT_TRUE (field (r.out, "slot 1").endsWith (" amount 50.0%  bypass on   lock off")) << r.out;
    EXPECT_TRUE (field (r.out, "slot 2").endsWith (" amount 12.3%  bypass off  lock off")) << r.out;
}

TEST_F (HostRender, SameStateAndInputGiveTheSameOutput)
{
    const auto state = writeState ("chain.lurren", { 1, 4, 2 });

    for (auto name : { "a.wav", "b.wav" })
    {
        // Both runs use the same block size and differ only in the name of the output.
        const auto r = render ({ "--state", state.getFullPathName(), "--out", file (name).getFullPathName(), "--block", "300" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_TRUE (r.out.contains ("slot 1: EQ [N]")) << r.out;
        EXPECT_TRUE (r.out.contains ("slot 2: Delay [R]")) << r.out;
        EXPECT_TRUE (r.out.contains ("slot 4: (empty)")) << r.out;
        EXPECT_TRUE (r.out.contains ("wrote ")) << r.out;
    }

    const auto a = readWav (file ("a.wav")), b = readWav (file ("b.wav"));
    // The size checks are needed as well: two unreadable files would both give empty buffers,
    // which compare as equal.
    EXPECT_EQ (a.getNumChannels(), 2);
    EXPECT_GT (a.getNumSamples(), 48000);
    EXPECT_TRUE (sameAudio (a, b));
}

TEST_F (HostRender, MonoInputGivesMonoOutputAtItsRate)
{
    const auto in = file ("in.wav");
    // One second at a rate other than the 48000 Hz of the renders without an input, so a host that
    // ignored the file's rate would fail the checks below.
    writeTone (in, 22050.0, 22050);

    const auto r = render ({ "--in", in.getFullPathName(), "--out", file ("out.wav").getFullPathName(),
                             "--state", writeState ("empty.lurren", {}).getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    double rate = 0;
    const auto out = readWav (file ("out.wav"), &rate);
    EXPECT_EQ (out.getNumChannels(), 1);
    EXPECT_EQ (out.getNumSamples(), 22050);
    EXPECT_DOUBLE_EQ (rate, 22050.0);

    // An empty chain at full mix leaves the signal as it was (nothing reaches the soft clip).
    const auto original = readWav (in);
    EXPECT_TRUE (sameAudio (original, out));
}

TEST_F (HostRender, SavedStatesRoundTripInBothForms)
{
    // The state goes from text to the binary form and back to text, with a render at each stage. A
    // mix of 70 makes a lost value visible, as the default is 100%.
    const auto state = writeState ("start.lurren", { 12, 3 }, 70.0f);
    const auto r1 = render ({ "--state", state.getFullPathName(), "--out", file ("1.wav").getFullPathName(),
                              "--save-state", file ("saved.bin").getFullPathName() });
    ASSERT_EQ (r1.exitCode, 0) << r1.err;

    juce::MemoryBlock binary;
    ASSERT_TRUE (file ("saved.bin").loadFileAsData (binary));
    // Nine bytes are the least the form can have: four of magic, four of length and a closing
    // zero. This must be an assert, because the next lines read the first eight bytes.
    ASSERT_GE (binary.getSize(), 9u);
    EXPECT_EQ (std::memcmp (binary.getData(), "VC2!", 4), 0);
    // The length field counts the text alone, so a text of 200 bytes makes a file of 209.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (binary.getData()) + 4) + 9, binary.getSize());

    const auto r2 = render ({ "--state", file ("saved.bin").getFullPathName(), "--out", file ("2.wav").getFullPathName(),
                              "--save-state", file ("saved.lurren").getFullPathName() });
    ASSERT_EQ (r2.exitCode, 0) << r2.err;
    // The last line names the output file, which differs between the runs, so it is cut off before
    // comparing.
    EXPECT_EQ (r1.out.upToLastOccurrenceOf ("wrote", false, false), r2.out.upToLastOccurrenceOf ("wrote", false, false));
    const auto slotOne = field (r1.out, "slot 1");
    EXPECT_TRUE (slotOne.startsWith ("Bitcrusher [SR] ")) << slotOne;
    EXPECT_TRUE (slotOne.endsWith (" amount 100.0%  bypass off  lock off")) << slotOne;

    // The text form is the same tree the preset started from.
    auto original = readXmlFile (state);
    auto saved = readXmlFile (file ("saved.lurren"));
    ASSERT_NE (saved, nullptr);
    // With false, the order of attributes counts too, so the saved tree must match the first one
    // in layout as well as in values.
    EXPECT_TRUE (original->isEquivalentTo (saved.get(), false));
    EXPECT_TRUE (sameAudio (readWav (file ("1.wav")), readWav (file ("2.wav"))));
}

TEST_F (HostRender, HostTempoSetsTheReverseSegmentLength)
{
    if (lv::createFx (15) == nullptr)
        GTEST_SKIP() << "no reverse delay unit";

    // With the wet signal alone, the reverse delay is silent for its first segment (after the
    // slot's fade-in from the dry input and its 50 ms amount ramp), so the first sound after
    // that marks its length.
    const auto state = writeState ("reverse.lurren", { 15 }); // p0 0.6: one beat
    // One beat at 48000 Hz: 60 / 120 × 48000 is 24000 samples. At 20 bpm a beat would be 144000
    // samples, but the expected segment is 24000, the same as at 120 bpm.
    const struct { const char* bpm; int expected; } cases[] = { { "120", 24000 }, { "90", 31999 } /* 60 / 90 × 48000 truncates */, { "20", 24000 } };

    for (const auto& c : cases)
    {
        const auto out = file (juce::String ("rev") + c.bpm + ".wav");
        const auto r = render ({ "--state", state.getFullPathName(), "--out", out.getFullPathName(), "--bpm", c.bpm });
        ASSERT_EQ (r.exitCode, 0) << r.err;

        const auto audio = readWav (out);
        int firstSound = -1;
        // The 50 ms ramp takes 2400 samples at 48000 Hz, so a search from 3000 starts after it. If
        // there is no sound at all, firstSound stays -1 and the comparison fails.
        for (int i = 3000; i < audio.getNumSamples() && firstSound < 0; ++i)
            if (audio.getSample (0, i) != 0.0f)
                firstSound = i;

        // The segment starts at gain 0, so its first sample is silent too.
        EXPECT_EQ (firstSound, c.expected + 1) << c.bpm << " bpm";
    }
}

TEST_F (HostRender, EveryRegisteredTypeChangesTheSound)
{
    // An empty chain gives the reference. It uses the same default input as the renders below, so
    // any difference comes from the unit in slot 1.
    ASSERT_EQ (render ({ "--state", writeState ("dry.lurren", {}).getFullPathName(), "--out", file ("dry.wav").getFullPathName() }).exitCode, 0);
    const auto dry = readWav (file ("dry.wav"));

    for (int id = 1; id <= 19; ++id)
    {
        // Ids without a registered unit are passed over, so the loop can cover the whole range of
        // types.
        if (lv::createFx (id) == nullptr)
            continue;

        const auto name = "type" + juce::String (id);
        const auto r = render ({ "--state", writeState (name + ".lurren", { id }).getFullPathName(),
                                 "--out", file (name + ".wav").getFullPathName() });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_TRUE (r.out.contains ("slot 1: " + juce::String (getFxTypeInfo (id).name) + " [")) << r.out;

        const auto wet = readWav (file (name + ".wav"));
        // An assert, since the loop below indexes the dry buffer with the length of the wet one.
        ASSERT_EQ (wet.getNumSamples(), dry.getNumSamples());
        double difference = 0;
        for (int i = 0; i < wet.getNumSamples(); ++i)
            difference += std::abs (wet.getSample (0, i) - dry.getSample (0, i));
        // The mean absolute difference on the first channel has to exceed 0.0001. Dividing by the
        // length keeps the limit independent of how long the render is: 100,000 samples need a sum
        // above 10.
        EXPECT_GT (difference / wet.getNumSamples(), 1.0e-4) << getFxTypeInfo (id).name;
    }
}

} // namespace
