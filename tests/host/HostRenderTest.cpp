// Rendering through the real bundle with lvhost: errors, states, determinism, every type.

#include "HostRunner.h"
#include "effects/FxTypes.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "processor/LurrenVimboProcessor.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

struct HostRender : ::testing::Test
{
    juce::File file (const juce::String& name) { return dir.getChildFile (name); }

    // A preset-style state text for the given slot types (amount 100, everything else default).
    juce::File writeState (const juce::String& name, std::vector<int> types, float mix = 100.0f)
    {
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
        extra.insert (0, bundlePath());
        extra.insert (0, "render");
        return runHost (extra);
    }

    juce::TemporaryFile tempDir;
    juce::File dir { tempDir.getFile() };

    void SetUp() override { ASSERT_TRUE (dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }
};

TEST_F (HostRender, BadInvocationsFailWithOneLineAndWriteNothing)
{
    file ("not-audio.wav").replaceWithText ("this is not a wave file");
    file ("junk.state").replaceWithText ("<<< not xml");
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
        { "bad block", { "render", bundlePath(), "--out", out, "--block", "zero" } },
        { "block out of range", { "render", bundlePath(), "--out", out, "--block", "0" } },
        { "bad rate", { "render", bundlePath(), "--out", out, "--rate", "-5" } },
        { "bad bpm", { "render", bundlePath(), "--out", out, "--bpm", "fast" } },
        { "no bundle", { "render", file ("Missing.vst3").getFullPathName(), "--out", out } },
        { "not a bundle", { "render", file ("not-audio.wav").getFullPathName(), "--out", out } },
        { "unknown command", { "play", bundlePath() } },
        { "info without bundle", { "info" } },
    };

    for (const auto& c : cases)
    {
        const auto r = runHost (c.args);
        EXPECT_NE (r.exitCode, 0) << c.what;
        EXPECT_EQ (juce::StringArray::fromLines (r.err.trimEnd()).size(), 1) << c.what << ": " << r.err;
        EXPECT_TRUE (r.err.startsWith ("lvhost: ")) << c.what << ": " << r.err;
        EXPECT_FALSE (file ("out.wav").exists()) << c.what;
    }
}

TEST_F (HostRender, SameStateAndInputGiveTheSameOutput)
{
    const auto state = writeState ("chain.lurren", { 1, 4, 2 });

    for (auto name : { "a.wav", "b.wav" })
    {
        const auto r = render ({ "--state", state.getFullPathName(), "--out", file (name).getFullPathName(), "--block", "300" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_TRUE (r.out.contains ("slot 1: EQ [N]")) << r.out;
        EXPECT_TRUE (r.out.contains ("slot 2: Delay [R]")) << r.out;
        EXPECT_TRUE (r.out.contains ("slot 4: (empty)")) << r.out;
        EXPECT_TRUE (r.out.contains ("wrote ")) << r.out;
    }

    const auto a = readWav (file ("a.wav")), b = readWav (file ("b.wav"));
    EXPECT_EQ (a.getNumChannels(), 2);
    EXPECT_GT (a.getNumSamples(), 48000);
    EXPECT_TRUE (sameAudio (a, b));
}

TEST_F (HostRender, MonoInputGivesMonoOutputAtItsRate)
{
    const auto in = file ("in.wav");
    {
        juce::AudioBuffer<float> tone (1, 22050);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (in.createOutputStream().release(), 22050.0, 1, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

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
    const auto state = writeState ("start.lurren", { 12, 3 }, 70.0f);
    const auto r1 = render ({ "--state", state.getFullPathName(), "--out", file ("1.wav").getFullPathName(),
                              "--save-state", file ("saved.bin").getFullPathName() });
    ASSERT_EQ (r1.exitCode, 0) << r1.err;

    juce::MemoryBlock binary;
    ASSERT_TRUE (file ("saved.bin").loadFileAsData (binary));
    ASSERT_GE (binary.getSize(), 9u);
    EXPECT_EQ (std::memcmp (binary.getData(), "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (binary.getData()) + 4) + 9, binary.getSize());

    const auto r2 = render ({ "--state", file ("saved.bin").getFullPathName(), "--out", file ("2.wav").getFullPathName(),
                              "--save-state", file ("saved.lurren").getFullPathName() });
    ASSERT_EQ (r2.exitCode, 0) << r2.err;
    EXPECT_EQ (r1.out.upToLastOccurrenceOf ("wrote", false, false), r2.out.upToLastOccurrenceOf ("wrote", false, false));
    const auto slotOne = field (r1.out, "slot 1");
    EXPECT_TRUE (slotOne.startsWith ("Bitcrusher [SR] ")) << slotOne;
    EXPECT_TRUE (slotOne.endsWith (" amount 100.0%  bypass off  lock off")) << slotOne;

    // The text form is the same tree the preset started from.
    auto original = juce::XmlDocument::parse (state);
    auto saved = juce::XmlDocument::parse (file ("saved.lurren"));
    ASSERT_NE (saved, nullptr);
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
    const struct { const char* bpm; int expected; } cases[] = { { "120", 24000 }, { "90", 31999 } /* 60 / 90 × 48000 truncates */, { "20", 24000 } };

    for (const auto& c : cases)
    {
        const auto out = file (juce::String ("rev") + c.bpm + ".wav");
        const auto r = render ({ "--state", state.getFullPathName(), "--out", out.getFullPathName(), "--bpm", c.bpm });
        ASSERT_EQ (r.exitCode, 0) << r.err;

        const auto audio = readWav (out);
        int firstSound = -1;
        for (int i = 3000; i < audio.getNumSamples() && firstSound < 0; ++i)
            if (audio.getSample (0, i) != 0.0f)
                firstSound = i;

        // The segment starts at gain 0, so its first sample is silent too.
        EXPECT_EQ (firstSound, c.expected + 1) << c.bpm << " bpm";
    }
}

TEST_F (HostRender, EveryRegisteredTypeChangesTheSound)
{
    ASSERT_EQ (render ({ "--state", writeState ("dry.lurren", {}).getFullPathName(), "--out", file ("dry.wav").getFullPathName() }).exitCode, 0);
    const auto dry = readWav (file ("dry.wav"));

    for (int id = 1; id <= 19; ++id)
    {
        if (lv::createFx (id) == nullptr)
            continue;

        const auto name = "type" + juce::String (id);
        const auto r = render ({ "--state", writeState (name + ".lurren", { id }).getFullPathName(),
                                 "--out", file (name + ".wav").getFullPathName() });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_TRUE (r.out.contains ("slot 1: " + juce::String (getFxTypeInfo (id).name) + " [")) << r.out;

        const auto wet = readWav (file (name + ".wav"));
        ASSERT_EQ (wet.getNumSamples(), dry.getNumSamples());
        double difference = 0;
        for (int i = 0; i < wet.getNumSamples(); ++i)
            difference += std::abs (wet.getSample (0, i) - dry.getSample (0, i));
        EXPECT_GT (difference / wet.getNumSamples(), 1.0e-4) << getFxTypeInfo (id).name;
    }
}

} // namespace
