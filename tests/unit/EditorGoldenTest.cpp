// The whole window, children included, painted in-process and compared with stored pictures,
// and at the host's display scales with the same window painted afresh. One editor paints every
// state of the table in turn, more than once, so a cache that survives a change it depends on, or
// goes wrong once warm, shows as a difference.
//
// LV_UPDATE_GOLDEN=1 rewrites the pictures under tests/golden/editor instead of comparing.
// A state that differs writes what was painted to golden-actual/ beside the test program.

#include "EditorTestSupport.h"
#include <gtest/gtest.h>
#include <array>
#include <cmath>

using lvtest::ClockedEditor;

namespace
{
// EQ (N), Tremolo (R), Flanger (SR), Ring Modulator (SSR).
constexpr std::array<int, 4> kOneOfEachRarity { 1, 3, 8, 13 };

struct GoldenState
{
    const char* name;
    int tier;
    float mix = 70.0f;
    bool bypassed = false;
    bool globalLock = false;
    std::array<int, 4> types = kOneOfEachRarity;
    std::array<float, 4> amounts { 0.0f, 35.4f, 70.0f, 100.0f };
    std::array<int, 4> slotBypasses { 0, 0, 0, 0 };
    std::array<int, 4> slotLocks { 0, 0, 0, 0 };
    double seconds = 7.3;       // background clock: rays turned, sparkles mid-pulse
    double pullElapsed = -1.0;  // seconds into the pull animation; negative: none runs
    bool spectrum = false;      // feed the fixed test signal
};

// In order: each row changes something the one before it drew. A row that comes back to an
// earlier state shares its picture: the file is named by the row's first word.
const GoldenState kStates[] = {
    { "tier0", 0 },
    { "tier1", 1 },
    { "tier1-locked", 1, 70.0f, false, true },
    { "tier2", 2 },
    { "tier3", 3 },
    { "tier3-later", 3, 70.0f, false, false, kOneOfEachRarity, { 0.0f, 35.4f, 70.0f, 100.0f }, {}, {}, 11.9 },
    { "bypassed", 3, 70.0f, true },
    { "tier1 after bypass", 1 },
    { "global-lock", 2, 70.0f, false, true },
    { "card-bypassed", 0, 70.0f, false, false, kOneOfEachRarity, { 60.0f, 60.0f, 60.0f, 60.0f }, { 0, 1, 0, 0 } },
    { "card-locked", 1, 70.0f, false, false, kOneOfEachRarity, { 60.0f, 60.0f, 60.0f, 60.0f }, {}, { 0, 0, 1, 1 } },
    { "card-soloed", 3, 70.0f, false, false, kOneOfEachRarity, { 60.0f, 60.0f, 60.0f, 60.0f }, { 1, 0, 1, 1 } },
    { "two-cards", 2, 70.0f, false, false, { 0, 16, 0, 5 } },
    { "mix0", 0, 0.0f },
    { "mix0.1", 2, 0.1f },
    { "mix100", 3, 100.0f },
    { "pull-shake", 3, 70.0f, false, false, kOneOfEachRarity, { 0.0f, 35.4f, 70.0f, 100.0f }, {}, {}, 7.3, 0.1 },
    { "pull-shake-later", 3, 70.0f, false, false, kOneOfEachRarity, { 0.0f, 35.4f, 70.0f, 100.0f }, {}, {}, 7.3, 0.3 },
    { "pull-flash", 1, 70.0f, false, false, kOneOfEachRarity, { 0.0f, 35.4f, 70.0f, 100.0f }, {}, {}, 7.3, 0.45 },
    { "pull-fade", 0, 70.0f, false, false, kOneOfEachRarity, { 0.0f, 35.4f, 70.0f, 100.0f }, {}, {}, 7.3, 0.8 },
    { "spectrum", 2, 70.0f, false, false, kOneOfEachRarity, { 0.0f, 35.4f, 70.0f, 100.0f }, {}, {}, 7.3, -1.0, true },
    { "spectrum-tier3", 3, 70.0f, false, false, kOneOfEachRarity, { 0.0f, 35.4f, 70.0f, 100.0f }, {}, {}, 7.3, -1.0, true },
    { "tier0 again", 0 },
};

// Three tones and a little noise, 2048 samples at the 44.1 kHz an unprepared processor reports.
void feedTestSignal (LurrenVimboProcessor& proc)
{
    juce::Random random (7);
    constexpr int count = 2048;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    proc.scopeFifo.prepareToWrite (count, start1, size1, start2, size2);

    const auto sample = [&random] (int n)
    {
        const double t = n / 44100.0;
        return (float) (0.7 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                        + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 2500.0 * t)
                        + 0.05 * std::sin (juce::MathConstants<double>::twoPi * 9000.0 * t)
                        + 0.01 * (random.nextFloat() - 0.5f));
    };

    for (int k = 0; k < size1; ++k)
        proc.scopeBuffer[(size_t) (start1 + k)] = sample (k);
    for (int k = 0; k < size2; ++k)
        proc.scopeBuffer[(size_t) (start2 + k)] = sample (size1 + k);
    proc.scopeFifo.finishedWrite (size1 + size2);
}

// Puts the processor and the editor into a state and runs one tick, as the timer would.
void applyState (LurrenVimboProcessor& proc, ClockedEditor& editor, const GoldenState& s)
{
    proc.lastPullRarity.store (s.tier);
    proc.globalLock.store (s.globalLock);
    proc.setParam ("mix", s.mix);
    proc.setParam ("bypass", s.bypassed ? 1.0f : 0.0f);

    for (int i = 0; i < 4; ++i)
    {
        auto& slot = proc.slots[(size_t) i];
        slot.store (s.types[(size_t) i], { 0.5f, 0.5f, 0.5f });
        slot.locked.store (s.slotLocks[(size_t) i] != 0);
        proc.setParam ("amt" + juce::String (i), s.amounts[(size_t) i]);
        proc.setParam (LurrenVimboProcessor::bypassParamId (i), (float) s.slotBypasses[(size_t) i]);
    }

    // The spectrum starts from silence unless the state feeds it.
    editor.scopeRing.fill (0.0f);
    editor.bands.fill (0.0f);
    proc.scopeFifo.reset();
    if (s.spectrum)
        feedTestSignal (proc);

    editor.now = s.seconds * 1000.0;
    editor.pullStartMs = s.pullElapsed >= 0.0 ? editor.now - s.pullElapsed * 1000.0 : -1.0;
    editor.pullFired = s.pullElapsed >= 0.45;
    editor.timerCallback();
}

// The window as JUCE paints it for a host whose display is at scale (1 for 100 %).
juce::Image paintWindow (LurrenVimboEditor& editor, float scale = 1.0f)
{
    auto image = lvtest::blankImage (juce::roundToInt (760.0f * scale), juce::roundToInt (500.0f * scale));
    juce::Graphics g (image);
    if (scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
    return image;
}

juce::File goldenFolder()
{
    const auto source = juce::SystemStats::getEnvironmentVariable ("LV_SOURCE_DIR", {});
    return juce::File (source).getChildFile ("tests/golden/editor");
}

juce::File actualFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("golden-actual");
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // Opaque pictures are stored without alpha, which keeps the files small.
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image.convertedToFormat (juce::Image::RGB), stream);
}

struct Difference
{
    int pixels = 0;
    int largest = 0;
    juce::Point<int> first { -1, -1 };
};

// Pixels where any colour channel is more than one step off, or where the painted one is not opaque.
Difference compare (const juce::Image& actual, const juce::Image& golden)
{
    Difference d;
    const juce::Image::BitmapData ad (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData gd (golden, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = ad.getPixelColour (x, y);
            const auto b = gd.getPixelColour (x, y);
            const int off = juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                                        std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                        std::abs ((int) a.getBlue() - (int) b.getBlue()),
                                        255 - (int) a.getAlpha());
            if (off > 1)
            {
                if (d.pixels++ == 0)
                    d.first = { x, y };
                d.largest = juce::jmax (d.largest, off);
            }
        }
    return d;
}
} // namespace

TEST (EditorGoldenTest, EveryStateMatchesItsPicture)
{
    const bool update = juce::SystemStats::getEnvironmentVariable ("LV_UPDATE_GOLDEN", {}) == "1";
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("LV_SOURCE_DIR", {}).isNotEmpty())
        << "LV_SOURCE_DIR names the source tree that holds tests/golden";

    actualFolder().deleteRecursively(); // nothing left over from an earlier run

    LurrenVimboProcessor proc;
    auto editor = std::make_unique<ClockedEditor> (proc);

    for (const auto& state : kStates)
    {
        applyState (proc, *editor, state);
        const auto goldenFile = goldenFolder().getChildFile (juce::String (state.name).upToFirstOccurrenceOf (" ", false, false) + ".png");

        for (const char* pass : { "first", "second" })
        {
            const auto image = paintWindow (*editor);

            // Updating writes the first paint; the second is still compared with it.
            if (update && juce::String (pass) == "first")
            {
                ASSERT_TRUE (writePng (image, goldenFile)) << goldenFile.getFullPathName();
            }

            const auto golden = juce::ImageFileFormat::loadFrom (goldenFile);
            ASSERT_TRUE (golden.isValid()) << "no picture for state " << state.name << " at "
                                           << goldenFile.getFullPathName() << " (LV_UPDATE_GOLDEN=1 makes one)";
            ASSERT_EQ (golden.getBounds(), image.getBounds()) << state.name;

            const auto d = compare (image, golden);
            if (d.pixels > 0)
            {
                const auto actualFile = actualFolder().getChildFile (juce::String (state.name).replaceCharacter (' ', '-') + "-" + pass + ".png");
                writePng (image, actualFile);
                ADD_FAILURE() << "state " << state.name << " (" << pass << " paint): " << d.pixels
                              << " pixels differ by more than one step, by up to " << d.largest << ", the first at "
                              << d.first.toString() << "; painted: " << actualFile.getFullPathName();
            }
        }
    }
}

// At the host's display scales every kept layer is painted at the device's resolution and lands
// one to one on its pixels: the window matches the same state painted afresh at that scale, on
// the first paint after each change (the layers it touched rebuilt), the second (the still view
// built) and the third (everything kept). One editor goes through the scales in turn, so each
// scale also starts from layers kept at another.
TEST (EditorGoldenTest, KeptLayersMatchFreshPaintsAtDisplayScales)
{
    actualFolder().deleteRecursively();

    LurrenVimboProcessor proc;
    auto editor = std::make_unique<ClockedEditor> (proc);

    for (float scale : { 1.25f, 1.5f, 2.0f })
        for (const auto& state : kStates)
        {
            applyState (proc, *editor, state);

            editor->keepLayers = false;
            const auto fresh = paintWindow (*editor, scale);
            editor->keepLayers = true;

            for (const char* pass : { "first", "second", "third" })
            {
                const auto image = paintWindow (*editor, scale);
                ASSERT_EQ (fresh.getBounds(), image.getBounds());

                const auto d = compare (image, fresh);
                if (d.pixels > 0)
                {
                    const auto name = juce::String (state.name).replaceCharacter (' ', '-') + "-" + juce::String (scale) + "-" + pass;
                    writePng (image, actualFolder().getChildFile (name + ".png"));
                    writePng (fresh, actualFolder().getChildFile (name + "-fresh.png"));
                    ADD_FAILURE() << "state " << state.name << " at scale " << scale << " (" << pass << " paint): "
                                  << d.pixels << " pixels differ from a fresh paint by more than one step, by up to "
                                  << d.largest << ", the first at " << d.first.toString() << "; painted: "
                                  << actualFolder().getChildFile (name + ".png").getFullPathName();
                }
            }
        }
}

// The kept shadow lands on exactly the pixels juce::DropShadow gives, over a busy background,
// for the capsule at rest and shaken by fractions of a pixel, in every tier's shadow colour,
// and after its path or colour changed.
TEST (EditorGoldenTest, KeptShadowMatchesJuceDropShadow)
{
    const auto background = []
    {
        auto image = lvtest::blankImage (400, 300);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff140a2a), 0.0f, 0.0f, juce::Colour (0xffffc940), 400.0f, 300.0f, false));
        g.fillAll();
        g.setColour (juce::Colour (0x7f5ea8ff));
        g.fillEllipse (60.0f, 40.0f, 200.0f, 120.0f);
        return image;
    }();

    const float offsets[] = { 0.0f, 0.37f, -4.81f, 2.5f, 0.0f };
    const juce::uint32 colours[] = { 0x59c9d1db, 0x995ea8ff, 0xbfffc940, 0xccffffff };
    ShadowCache kept (36);

    for (float offset : offsets)
        for (auto argb : colours)
        {
            SCOPED_TRACE ("offset " + std::to_string (offset) + ", colour " + juce::String::toHexString ((int) argb).toStdString());
            juce::Path capsule;
            capsule.addEllipse (125.0f + offset, 75.0f, 150.0f, 150.0f);

            auto expected = background.createCopy();
            {
                juce::Graphics g (expected);
                juce::DropShadow (juce::Colour (argb), 36, {}).drawForPath (g, capsule);
            }

            auto actual = background.createCopy();
            {
                juce::Graphics g (actual);
                kept.drawForPath (g, juce::Colour (argb), capsule);
            }

            int differing = 0;
            for (int y = 0; y < actual.getHeight(); ++y)
                for (int x = 0; x < actual.getWidth(); ++x)
                    differing += actual.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
}
