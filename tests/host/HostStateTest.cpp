// Hostile host data through the real bundle: the section JUCE's VST3 client keeps after the
// plug-in's own state ("private data", ending in the identifier "JUCEPrivateData") is read by
// JUCE before the plug-in sees anything. Each case runs lvhost in a child process, so that a
// crash or a hang is a failed case and not a dead test runner.

#include "HostRunner.h"
#include "processor/LurrenVimboProcessor.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <thread>

namespace
{
using namespace lvtest;

// How a child process ended: its exit code, or the signal that ended it, or killed after the time limit.
struct Ended
{
    int exitCode = -1, signal = 0;
    bool timedOut = false;

    bool normally() const { return exitCode >= 0; }
    juce::String describe() const
    {
        return timedOut ? juce::String ("still running after the time limit")
             : signal != 0 ? "killed by signal " + juce::String (signal) + " (" + juce::String (strsignal (signal)) + ")"
                           : "exit " + juce::String (exitCode);
    }
};

// Runs lvhost with its address space limited, as on a host without memory overcommit, where a
// huge allocation fails instead of succeeding untouched.
Ended runWithLimit (const juce::StringArray& args, const juce::File& out, const juce::File& err, double seconds)
{
    std::vector<std::string> strings { LV_HOST_EXE };
    for (const auto& a : args)
        strings.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    const auto outPath = out.getFullPathName().toStdString(), errPath = err.getFullPathName().toStdString();

    Ended ended;
    const pid_t pid = fork();
    if (pid < 0)
        return ended;
    if (pid == 0)
    {
        const rlimit memory { 4ull << 30, 4ull << 30 };
        setrlimit (RLIMIT_AS, &memory);
        dup2 (open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2 (open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        execv (LV_HOST_EXE, argv.data());
        _exit (127);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    int status = 0;
    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            ended.timedOut = true;
            return ended;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    if (WIFEXITED (status))
        ended.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        ended.signal = WTERMSIG (status);
    return ended;
}

// What JUCE's client writes as its private data: a tree "JUCEPrivateData" holding "Bypass".
juce::MemoryBlock bypassSection (bool bypassed)
{
    juce::MemoryOutputStream out;
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// A tree stream with children nested `depth` deep: JUCE's reader recurses once per level.
juce::MemoryBlock nestedSection (int depth)
{
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    for (int i = 0; i < depth; ++i)
    {
        out.writeCompressedInt (0); // properties
        out.writeCompressedInt (1); // children
        out.writeString ("c");
    }
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

// A tree whose child count makes JUCE's reader reserve room for a billion children (12 GB).
juce::MemoryBlock hugeChildCountSection()
{
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (0);
    out.writeCompressedInt (1000000000);
    out.writeString ("c");
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

// A tree whose property count makes JUCE's reader loop 2^31 - 1 times past the end of the data.
juce::MemoryBlock hugePropertyCountSection()
{
    juce::MemoryOutputStream out;
    out.writeString ("JUCEPrivateData");
    out.writeCompressedInt (0x7fffffff);
    return out.getMemoryBlock();
}

constexpr const char* kIdentifier = "JUCEPrivateData";
constexpr size_t kIdentifierSize = 15;

// The host's data as JUCE's client lays it out: the plug-in's block, a zero int64, the private
// section, the section's size as an int64 (here any value), and the identifier.
juce::MemoryBlock hostData (const juce::MemoryBlock& pluginBlock, const juce::MemoryBlock& section,
                            std::optional<juce::uint64> claimedSize = {})
{
    juce::MemoryOutputStream out;
    out << pluginBlock;
    out.writeInt64 (0);
    out << section;
    out.writeInt64 ((juce::int64) claimedSize.value_or (section.getSize()));
    out.write (kIdentifier, kIdentifierSize);
    return out.getMemoryBlock();
}

struct HostState : ::testing::Test
{
    static constexpr int kTypes[4] = { 11, 12, 13, 0 }; // Distortion, Bitcrusher, Ring Modulator, empty

    void SetUp() override
    {
        ASSERT_TRUE (dir.createDirectory());

        // The plug-in's own block: a line-up that audibly changes the input.
        LurrenVimboProcessor proc;
        for (size_t i = 0; i < 4; ++i)
        {
            proc.slots[i].store (kTypes[i], { 0.9f, 0.2f, 0.5f });
            proc.setParam ("amt" + juce::String ((int) i), 100.0f);
            proc.setParam ("byp" + juce::String ((int) i), 0.0f);
        }
        proc.setParam ("mix", 100.0f);
        proc.getStateInformation (pluginBlock);

        juce::AudioBuffer<float> tone (2, 12000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (ch, i, 0.3f * std::sin ((float) i * (0.03f + 0.01f * (float) ch)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (input().createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
    juce::File input() const { return file ("in.wav"); }

    juce::TemporaryFile tempDir;
    juce::File dir { tempDir.getFile() };
    juce::MemoryBlock pluginBlock;
};

TEST_F (HostState, HostilePrivateDataNeverCrashesOrHangsAndValidBypassRestores)
{
    enum class Outcome { bypassed, applied, notApplied };
    const auto on = bypassSection (true), off = bypassSection (false);
    // The largest size the data can hold for a section: all between its first 8 bytes (read as
    // the zero int64) and the size field.
    const auto largestFitting = (juce::uint64) (pluginBlock.getSize() + on.getSize());

    const struct
    {
        const char* what;
        juce::MemoryBlock data;
        Outcome expected;
    } cases[] = {
        { "valid, host bypass on", hostData (pluginBlock, on), Outcome::bypassed },
        { "valid, host bypass off", hostData (pluginBlock, off), Outcome::applied },
        { "huge size", hostData (pluginBlock, on, 0xffffff00u), Outcome::applied },
        { "size one more than the data holds", hostData (pluginBlock, on, largestFitting + 1), Outcome::applied },
        // The section then covers the plug-in's block too, and nothing is left for the plug-in.
        { "size exactly as large as the data holds", hostData (pluginBlock, on, largestFitting), Outcome::notApplied },
        { "section that fits, nested a million deep", hostData (pluginBlock, nestedSection (1000000)), Outcome::applied },
        { "section that fits, huge child count", hostData (pluginBlock, hugeChildCountSection()), Outcome::applied },
        { "section that fits, huge property count", hostData (pluginBlock, hugePropertyCountSection()), Outcome::applied },
        { "valid tree with an extra byte", hostData (pluginBlock, [&] { auto b = on; b.append ("", 1); return b; }()), Outcome::applied },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = file ("case.state"), out = file ("out.wav");
        out.deleteFile();
        ASSERT_TRUE (state.replaceWithData (c.data.getData(), c.data.getSize()));

        const auto ended = runWithLimit ({ "render", bundlePath(), "--in", input().getFullPathName(), "--out",
                                           out.getFullPathName(), "--state", state.getFullPathName() },
                                         file ("stdout"), file ("stderr"), 30.0);
        const auto printed = file ("stdout").loadFileAsString();
        if (! ended.normally())
        {
            ADD_FAILURE() << ended.describe() << "\n" << file ("stderr").loadFileAsString();
            continue;
        }

        bool ours = ended.exitCode == 0;
        for (int i = 0; i < 4; ++i)
            ours = ours && field (printed, "slot " + juce::String (i + 1)).startsWith (kTypes[i] == 0 ? "(empty)" : getFxTypeInfo (kTypes[i]).name);

        if (c.expected == Outcome::notApplied)
        {
            EXPECT_FALSE (ours) << printed;
            continue;
        }

        EXPECT_EQ (ended.exitCode, 0) << file ("stderr").loadFileAsString();
        EXPECT_TRUE (ours) << printed;
        // Both files are 32-bit float WAV from JUCE's writer: JUCE's pass-through under the host
        // bypass gives the input's bytes back, the line-up does not.
        ASSERT_TRUE (out.existsAsFile());
        if (c.expected == Outcome::bypassed)
            EXPECT_TRUE (out.hasIdenticalContentTo (input())) << "the host bypass was not restored";
        else
            EXPECT_FALSE (out.hasIdenticalContentTo (input())) << "the host bypass is on";
    }
}

// Wide states through the real bundle: JUCE's XML and tree classes would build them in the
// square of their width (minutes for these), so each must end, restored or refused, well inside
// a limit that such work cannot meet. The one within the limits comes back whole when saved.
TEST_F (HostState, WideStatesRestoreOrAreRefusedInTime)
{
    std::string wide;
    for (int i = 0; i < 900000; ++i)
        wide += " a" + std::to_string (i) + "=\"\"";
    const std::string slots = R"(<SLOTS pull="1"><SLOT type="4"/></SLOTS>)";
    std::string children;
    for (int i = 0; i < 4000; ++i)
        children += "<c n=\"" + std::to_string (i) + "\"/>";
    const auto preset = "<LurrenVimbo" + wide.substr (0, wide.find (" a100000=")) + ">" + slots + "</LurrenVimbo>";
    const auto hostState = "<LurrenVimbo" + wide + ">" + slots + "</LurrenVimbo>";
    const auto withinLimits = "<LurrenVimbo>" + children + slots + "</LurrenVimbo>";

    const struct { const char* what; juce::MemoryBlock data; bool restores; } cases[] = {
        { "100000 attributes on the root, as a preset file", juce::MemoryBlock (preset.data(), preset.size()), false },
        { "900000 attributes on the root, 10 MB of host data", lv::wrapStateText (hostState.data(), hostState.size()), false },
        { "4000 children, as host data", lv::wrapStateText (withinLimits.data(), withinLimits.size()), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = file ("wide.state"), out = file ("out.wav"), saved = file ("saved.lurren");
        ASSERT_TRUE (state.replaceWithData (c.data.getData(), c.data.getSize()));

        const auto ended = runWithLimit ({ "render", bundlePath(), "--in", input().getFullPathName(), "--out", out.getFullPathName(),
                                           "--state", state.getFullPathName(), "--save-state", saved.getFullPathName() },
                                         file ("stdout"), file ("stderr"), 15.0);
        ASSERT_TRUE (ended.normally()) << ended.describe();
        EXPECT_EQ (ended.exitCode, c.restores ? 0 : 1) << file ("stderr").loadFileAsString();
        if (! c.restores)
            continue;

        const auto tree = readXmlFile (saved);
        ASSERT_NE (tree, nullptr);
        EXPECT_EQ (tree->getChildByName ("SLOTS")->getChildElement (0)->getIntAttribute ("type"), 4);
        int kept = 0;
        for (auto* child : tree->getChildWithTagNameIterator ("c"))
            kept += child->getIntAttribute ("n") == kept ? 1 : 0;
        EXPECT_EQ (kept, 4000) << "the children did not come back in order";
    }
}

} // namespace
