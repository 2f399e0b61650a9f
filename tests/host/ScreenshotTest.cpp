// The editor opened through the real bundle on a virtual display, read back as a PNG.

#include "HostRunner.h"
#include "processor/LurrenVimboProcessor.h"
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

juce::File withXvfbScript()
{
    // ctest names the project root; __FILE__ may be relative (ccache's base-dir rewriting).
    const auto root = juce::SystemStats::getEnvironmentVariable ("LV_SOURCE_DIR", {});
    if (root.isNotEmpty())
        return juce::File (root).getChildFile ("scripts/with-xvfb.sh");
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
               .getChildFile ("scripts/with-xvfb.sh");
}

HostResult runUnderXvfb (const juce::StringArray& args)
{
    return runHost (args, withXvfbScript().getFullPathName());
}

struct Screenshot : ::testing::Test
{
    // A preset-style state with empty slots and the given last-pull tier.
    juce::File writeState (int tier)
    {
        LurrenVimboProcessor proc;
        for (auto& slot : proc.slots)
            slot.store (0, { 0.5f, 0.5f, 0.5f });
        proc.lastPullRarity.store (tier);
        auto f = dir.getChildFile ("tier" + juce::String (tier) + ".lurren");
        proc.createStateXml()->writeTo (f);
        return f;
    }

    void SetUp() override { ASSERT_TRUE (dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }

    juce::TemporaryFile tempDir;
    juce::File dir { tempDir.getFile() };
};
} // namespace

TEST_F (Screenshot, ShowsTheEditorInTheTiersBackground)
{
    const struct { int tier; juce::uint32 bg; } cases[] = {
        { 0, 0xff1d232c }, { 1, 0xff0a1c3d }, { 2, 0xff2a1a03 }, { 3, 0xff140a2a },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tier " + std::to_string (c.tier));
        const auto png = dir.getChildFile ("tier" + juce::String (c.tier) + ".png");
        const auto r = runUnderXvfb ({ "screenshot", bundlePath(), "--out", png.getFullPathName(),
                                       "--state", writeState (c.tier).getFullPathName(), "--after-ms", "150" });
        ASSERT_EQ (r.exitCode, 0) << r.err;

        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 760);
        EXPECT_EQ (image.getHeight(), 500);

        // The bottom-left corner lies between the background rays of every tier during the
        // editor's first second.
        EXPECT_EQ (image.getPixelAt (0, 499).getARGB(), c.bg);
    }
}

// A host on a scaled display hands the editor its scale through JUCE's VST3 client; the window
// grows to the scaled size and the editor fills all of it.
TEST_F (Screenshot, FollowsTheHostsDisplayScale)
{
    const struct { const char* scale; int width, height; } cases[] = { { "1.5", 1140, 750 }, { "2", 1520, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("scale ") + c.scale);
        const auto png = dir.getChildFile ("scaled.png");
        const auto r = runUnderXvfb ({ "screenshot", bundlePath(), "--out", png.getFullPathName(),
                                       "--state", writeState (0).getFullPathName(), "--after-ms", "150",
                                       "--scale", c.scale });
        ASSERT_EQ (r.exitCode, 0) << r.err;

        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1).getARGB(), 0xff1d232cu);
    }

    const auto r = runUnderXvfb ({ "screenshot", bundlePath(), "--out", dir.getChildFile ("x.png").getFullPathName(),
                                   "--scale", "0" });
    EXPECT_EQ (r.exitCode, 1);
    EXPECT_TRUE (r.err.contains ("--scale")) << r.err;
}

// With --play the test signal runs through the instance on an audio thread while the editor is
// open, and the host says what that thread cost, so that the editor's own share can be told.
TEST_F (Screenshot, PlaysAudioWhileTheEditorIsOpen)
{
    const auto png = dir.getChildFile ("playing.png");
    const auto r = runUnderXvfb ({ "screenshot", bundlePath(), "--out", png.getFullPathName(), "--play", "--after-ms", "400" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (png).isValid());
    EXPECT_GT (field (r.out, "audio thread CPU").upToFirstOccurrenceOf (" s", false, false).getDoubleValue(), 0.0) << r.out;
}

TEST_F (Screenshot, RefusesMissingOutput)
{
    const auto r = runUnderXvfb ({ "screenshot", bundlePath() });
    EXPECT_EQ (r.exitCode, 1);
    EXPECT_TRUE (r.err.contains ("--out")) << r.err;
}
