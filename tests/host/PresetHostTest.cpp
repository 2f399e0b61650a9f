// Preset files and the host tool's state files are one format: each loads in the other.

#include "HostRunner.h"
#include "editor/PresetMenu.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

// Gives each test its own temporary directory for the files that the plug-in and the host tool
// exchange, and removes it afterwards.
struct PresetHost : ::testing::Test
{
    juce::File file (const juce::String& name) { return dir.getChildFile (name); }

    HostResult render (juce::StringArray extra)
    {
        // Both inserts go to index 0, so the last one ends up first: render, the bundle path, then
        // the caller's options.
        extra.insert (0, bundlePath());
        extra.insert (0, "render");
        return runHost (extra);
    }

    static bool sameTree (const juce::File& a, const juce::File& b)
    {
        auto x = readXmlFile (a);
        auto y = readXmlFile (b);
        // A file that can't be read or parsed gives null, so two failed reads don't count as
        // equal. With false, the order of attributes must match too.
        return x != nullptr && y != nullptr && x->isEquivalentTo (y.get(), false);
    }

    void SetUp() override { ASSERT_TRUE (dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }

    juce::TemporaryFile tempDir;
    // Initialised from tempDir, so it must be declared after it. That only picks a unique path;
    // SetUp creates the directory there.
    juce::File dir { tempDir.getFile() };
};
} // namespace

TEST_F (PresetHost, PresetSavedByThePluginLoadsInTheHost)
{
    {
        LurrenVimboProcessor proc;
        LurrenVimboEditor editor (proc);
        const int types[4] = { 12, 3, 0, 19 };
        for (int i = 0; i < 4; ++i)
        {
            // Values differ from slot to slot so that a mix-up shows: index 3 gets amount 45 + 3 =
            // 48 and the only bypass, index 0 the only lock. The host prints these as slot 4 and
            // slot 1.
            proc.slots[(size_t) i].store (types[i], { 0.3f, 0.6f, 0.9f });
            proc.slots[(size_t) i].locked.store (i == 0);
            proc.setParam ("amt" + juce::String (i), 45.0f + (float) i);
            proc.setParam ("byp" + juce::String (i), i == 3 ? 1.0f : 0.0f);
        }
        proc.lastPullRarity.store (2);
        // The name has no extension; the file is expected as mine.lurren.
        lvpresets::saveChosen (&editor, file ("mine"));
    }
    ASSERT_TRUE (file ("mine.lurren").existsAsFile());

    const auto r = render ({ "--state", file ("mine.lurren").getFullPathName(), "--out", file ("out.wav").getFullPathName(),
                             "--save-state", file ("back.lurren").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_EQ (field (r.out, "pull"), "SR");
    EXPECT_TRUE (field (r.out, "slot 1").startsWith ("Bitcrusher [SR] ")) << r.out;
    EXPECT_TRUE (field (r.out, "slot 1").endsWith (" amount 45.0%  bypass off  lock on")) << r.out;
    EXPECT_TRUE (field (r.out, "slot 4").endsWith (" amount 48.0%  bypass on   lock off")) << r.out;
    // The whole tree also covers what the printed lines above leave unchecked, such as slots 2 and
    // 3.
    EXPECT_TRUE (sameTree (file ("mine.lurren"), file ("back.lurren")));
}

TEST_F (PresetHost, StateSavedByTheHostLoadsAsAPreset)
{
    const auto r = render ({ "--out", file ("out.wav").getFullPathName(), "--save-state", file ("host.lurren").getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    LurrenVimboProcessor proc;
    LurrenVimboEditor editor (proc);
    lvpresets::loadChosen (&editor, file ("host.lurren"));

    auto loaded = proc.createStateXml();
    auto saved = readXmlFile (file ("host.lurren"));
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (loaded->isEquivalentTo (saved.get(), false)) << loaded->toString();
}
