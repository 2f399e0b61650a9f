// Pixel probes on the editor's surface painted in-process. Probe points sit in flat regions,
// away from text and from the edges of shapes, so font rendering and anti-aliasing do not count.

#include "EditorTestSupport.h"
#include <gtest/gtest.h>

using lvtest::ClockedEditor;
using lvtest::colourDistance;
using lvtest::dumpIfAsked;
using lvtest::paintEditorSurface;
using lvtest::setParamValue;

namespace
{
const juce::uint32 kBg[4] = { 0xff1d232c, 0xff0a1c3d, 0xff2a1a03, 0xff140a2a };

// Angles run clockwise from 12 o'clock about the dial centre (380, 222), and floor picks the pixel
// that contains the point. For radius 84.5 at 45 degrees both offsets are 59.75, which gives pixel
// (439, 162).
juce::Point<int> pixelAt (float radius, float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    return { (int) std::floor (380.0f + radius * std::sin (a)), (int) std::floor (222.0f - radius * std::cos (a)) };
}

// The radial glow about the dial centre, laid over a colour at a pixel.
juce::Colour withGlow (int tier, juce::Colour under, juce::Point<int> p)
{
    const juce::Colour colours[4] = { juce::Colour (0xffc9d1db), juce::Colour (0xff5ea8ff), juce::Colour (0xffffdc78),
                                      juce::Colours::white };
    const float peak[4] = { 0.16f, 0.35f, 0.45f, 0.45f };
    const float radius = tier == 3 ? 240.0f : 200.0f;
    // The half pixel moves the measurement to the pixel's centre. Alpha falls in a straight line
    // from the peak to zero at the radius, and jmax keeps it from going negative beyond. In tier 1
    // at (473, 222) the distance is 93.5, so alpha is 0.35 * (1 - 93.5 / 200), about 0.19.
    const float d = juce::Point<float> (380.0f, 222.0f).getDistanceFrom (p.toFloat() + juce::Point<float> (0.5f, 0.5f));
    return under.overlaidWith (colours[tier].withAlpha (peak[tier] * juce::jmax (0.0f, 1.0f - d / radius)));
}

class EditorPaintTest : public ::testing::Test
{
protected:
    void SetUp() override { reset (0); }

    void reset (int tier)
    {
        // The old editor goes before the state changes, and a new one is built once it is set. The
        // processor lives through the whole test, so what a case changed there has to be put back
        // here, while bands and the pull animation fields start anew with the editor.
        editor.reset();
        proc.lastPullRarity.store (tier);
        proc.globalLock.store (false);
        setParamValue (proc, "bypass", 0.0f);
        setMix (100.0f);
        editor = std::make_unique<ClockedEditor> (proc);
        editor->now = 0.0; // background clock at 0 s: rays in their start position
    }

    void setMix (float percent)
    {
        auto* p = proc.apvts.getParameter ("mix");
        p->setValueNotifyingHost (p->convertTo0to1 (percent));
    }

    juce::Image paint (const juce::String& dumpName)
    {
        // A name used more than once keeps just its last image, because dumpIfAsked deletes the
        // file before writing.
        auto image = paintEditorSurface (*editor);
        dumpIfAsked (image, dumpName);
        return image;
    }

    static juce::Colour at (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y); }

    LurrenVimboProcessor proc;
    std::unique_ptr<ClockedEditor> editor;
};

// Points on the lower half, the seam and just outside the capsule, clear of label and stars.
const juce::Point<int> lowerHalf { 345, 272 };
const juce::Point<int> seam { 320, 222 };
const juce::Point<int> besideCapsule = pixelAt (78.0f, 91.0f);
const juce::Point<int> onArc = pixelAt (84.5f, 45.0f);
const juce::Point<int> arcStart { 380, 137 };
const juce::Point<int> bar18 { 473, 222 };         // bar 18 points at 3 o'clock, radius 90 to 96
const juce::Point<int> bar18Far { 519, 222 };      // reached only by a long bar 18
const juce::Point<int> knobBody { 401, 430 };      // inside the knob body, clear of handle and outline
const juce::Point<int> knobHandle { 395, 405 };    // on the handle in its resting pose
const juce::Point<int> besideCapsuleRight { 456, 222 }; // just outside the still capsule, inside a shaken one
} // namespace

TEST_F (EditorPaintTest, BackgroundRaysByTier)
{
    // Overlaying transparent black leaves the background as it is, so the cases without a ray can
    // go through the same comparison.
    const auto none = juce::Colours::transparentBlack;
    // In tier 2, 10 seconds turn the rays by about 28.6 degrees clockwise. The probe at 112
    // degrees then reads what stood at 83.4 at the start, inside the ray that the 83.5 case finds,
    // while 85 degrees has come to lie in a gap.
    const struct { int tier; float seconds; float degrees; juce::Colour ray; } cases[] = {
        { 0, 0.0f, 84.0f, none },
        { 0, 0.0f, 91.0f, none },
        { 1, 0.0f, 84.0f, juce::Colour (0xff5ea8ff).withAlpha (0.08f) },
        { 1, 0.0f, 104.0f, juce::Colour (0xff5ea8ff).withAlpha (0.08f) },
        { 1, 0.0f, 91.0f, none },
        { 1, 10.0f, 84.0f, juce::Colour (0xff5ea8ff).withAlpha (0.08f) }, // tier 1 stands still
        { 2, 0.0f, 83.5f, juce::Colour (0xffffc940).withAlpha (0.13f) },
        { 2, 0.0f, 91.0f, none },
        { 2, 0.0f, 85.0f, juce::Colour (0xffffc940).withAlpha (0.13f) },
        { 2, 10.0f, 85.0f, none },                                        // turned by 0.5 rad
        { 2, 10.0f, 112.0f, juce::Colour (0xffffc940).withAlpha (0.13f) },
        { 3, 0.0f, 74.5f, juce::Colour (0xff6ff0a0).withAlpha (0.12f) }, // group 3, rays 0 to 2
        { 3, 0.0f, 79.5f, juce::Colour (0xff9b7bff).withAlpha (0.12f) },
        { 3, 0.0f, 84.5f, juce::Colour (0xffffb648).withAlpha (0.12f) },
        { 3, 0.0f, 91.0f, none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tier " + std::to_string (c.tier) + " at " + std::to_string (c.degrees) + " degrees, t "
                      + std::to_string (c.seconds));
        reset (c.tier);
        // ClockedEditor sets openedMs to 0, so now, in milliseconds, is also the time since
        // opening.
        editor->now = c.seconds * 1000.0;
        const auto image = paint ("rays-tier" + juce::String (c.tier));

        // 300 px out: beyond every glow and clear of sparkles, buttons and text.
        const auto p = pixelAt (300.0f, c.degrees);
        EXPECT_LE (colourDistance (at (image, p), juce::Colour (kBg[c.tier]).overlaidWith (c.ray)), 2) << p.toString();
    }
}

TEST_F (EditorPaintTest, PlainBackgroundAwayFromDecorations)
{
    for (int tier = 0; tier < 4; ++tier)
        for (bool bypassed : { false, true })
        {
            SCOPED_TRACE ("tier " + std::to_string (tier) + (bypassed ? " bypassed" : ""));
            reset (tier);
            setParamValue (proc, "bypass", bypassed ? 1.0f : 0.0f);
            const auto image = paint ("plain-tier" + juce::String (tier));

            // The third point lies about 239.7 px from the dial centre, just inside the 240 px
            // glow of tier 3. By withGlow its alpha there is about 0.0005, too little to move an
            // 8-bit channel, so an exact comparison still holds.
            for (auto p : { pixelAt (300.0f, 91.0f), pixelAt (300.0f, 235.0f), pixelAt (240.0f, 331.0f), juce::Point<int> { 0, 499 } })
                EXPECT_EQ (at (image, p).getARGB(), kBg[tier]) << p.toString();
        }
}

TEST_F (EditorPaintTest, CapsuleHalvesAndSeam)
{
    const auto white = juce::Colour (0xfff4f5f8);
    const auto faded = white.withMultipliedSaturation (0.35f).withMultipliedBrightness (0.7f);
    const struct { float mix; bool bypassed; juce::Colour lower; } cases[] = {
        { 100.0f, false, white },
        { 0.0f, false, faded },
        { 100.0f, true, greyed (white) },
        { 0.0f, true, greyed (white) }, // greyed whatever the mix
    };

    for (int tier = 0; tier < 4; ++tier)
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("tier " + std::to_string (tier) + " mix " + std::to_string (c.mix) + (c.bypassed ? " bypassed" : ""));
            reset (tier);
            setMix (c.mix);
            setParamValue (proc, "bypass", c.bypassed ? 1.0f : 0.0f);
            const auto image = paint ("capsule-tier" + juce::String (tier));

            EXPECT_LE (colourDistance (at (image, lowerHalf), c.lower), 1);
            // The seam is the lower half's colour under 18 percent black, so it follows the fading
            // and greying: a red of 244 becomes about 200.
            EXPECT_LE (colourDistance (at (image, seam), c.lower.overlaidWith (juce::Colours::black.withAlpha (0.18f))), 2);
        }
}

TEST_F (EditorPaintTest, KnobDimsUnderTheGlobalLock)
{
    for (int tier = 0; tier < 4; ++tier)
    {
        SCOPED_TRACE ("tier " + std::to_string (tier));
        reset (tier);
        const auto body = at (paint ("knob-tier" + juce::String (tier)), knobBody);

        // The same editor is painted again without a reset, so the lock has to be picked up at
        // paint time.
        proc.globalLock.store (true);
        const auto dimmed = at (paint ("knob-locked-tier" + juce::String (tier)), knobBody);

        // What lies under the knob there: plain background with, in tier 3, a green ray and the glow.
        auto under = juce::Colour (kBg[tier]);
        // knobBody is about 209.6 px from the dial centre: past the 200 px glow of tiers 0 to 2
        // but within the 240 px of tier 3, where the glow still has an alpha of about 0.057.
        if (tier == 3)
            under = withGlow (3, under.overlaidWith (juce::Colour (0xff6ff0a0).withAlpha (0.12f)), knobBody);

        // Dimming scales the shadow and the body alike by 0.4: first black at 0.35 * 0.4 = 0.14,
        // then the body over it. The order matters because the translucent body lets the shadow
        // show through.
        const auto expected = under.overlaidWith (juce::Colours::black.withAlpha (0.35f).withMultipliedAlpha (0.4f))
                                   .overlaidWith (body.withAlpha (0.4f));
        EXPECT_LE (colourDistance (dimmed, expected), 3);
        // Makes sure the knob visibly changed, since the check above could also pass where body
        // and backdrop happen to be close.
        EXPECT_GT (colourDistance (dimmed, body), 20);
    }
}

TEST_F (EditorPaintTest, MixArcOnlyAboveATenthOfAPercent)
{
    const struct { float mix; bool arc; } cases[] = { { 0.1f, false }, { 0.2f, true }, { 25.0f, true }, { 100.0f, true } };

    for (int tier = 0; tier < 4; ++tier)
    {
        reset (tier);
        setMix (0.0f);
        const auto noArc = paint ("arc0-tier" + juce::String (tier));

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("tier " + std::to_string (tier) + " mix " + std::to_string (c.mix));
            setMix (c.mix);
            const auto image = paint ("arc-tier" + juce::String (tier));

            if (c.arc)
                EXPECT_GT (colourDistance (at (image, arcStart), at (noArc, arcStart)), 20);
            else
                EXPECT_EQ (at (image, arcStart), at (noArc, arcStart));

            // onArc lies 45 degrees past the arc's start, so 0.2 percent must leave it alone while
            // 25 percent must already have passed it.
            EXPECT_EQ (colourDistance (at (image, onArc), at (noArc, onArc)) > 20, c.mix >= 25.0f);
        }
    }
}

TEST_F (EditorPaintTest, BypassGreysBarsAndArcAndDropsTheShadow)
{
    for (int tier = 0; tier < 4; ++tier)
    {
        SCOPED_TRACE ("tier " + std::to_string (tier));
        reset (tier);
        const auto theme = editor->getTheme();
        // Bar 18 of 72 stands a quarter of the way round, so its hue in the rainbow tier is 18 /
        // 72 = 0.25. The other tiers draw their bars in the glow colour.
        const auto barColour = theme.rainbow ? juce::Colour (0.25f, 0.65f, 1.0f, (juce::uint8) 255) : theme.glow;
        // Rays are left out because the points passed in lie near 91 degrees, where
        // BackgroundRaysByTier expects no ray in any tier.
        const auto under = [&] (juce::Point<int> p) { return withGlow (tier, juce::Colour (kBg[tier]), p); };

        const auto live = paint ("live-tier" + juce::String (tier));
        EXPECT_LE (colourDistance (at (live, bar18), under (bar18).overlaidWith (barColour.withAlpha (0.9f))), 3);
        EXPECT_GT (colourDistance (at (live, besideCapsule), under (besideCapsule)), 8) << "drop shadow";

        setParamValue (proc, "bypass", 1.0f);
        const auto bypassed = paint ("bypassed-tier" + juce::String (tier));
        EXPECT_LE (colourDistance (at (bypassed, bar18), under (bar18).overlaidWith (greyed (barColour).withAlpha (0.4f))), 3);
        EXPECT_LE (colourDistance (at (bypassed, onArc), greyed (theme.accent)), 1);
        EXPECT_LE (colourDistance (at (bypassed, besideCapsule), under (besideCapsule)), 3) << "no drop shadow";
    }
}

TEST_F (EditorPaintTest, SpectrumBarLengthFollowsItsBand)
{
    for (int tier = 0; tier < 4; ++tier)
    {
        SCOPED_TRACE ("tier " + std::to_string (tier));
        reset (tier);
        setMix (0.0f); // ring alpha (0.55 + 0) * 0.9
        const auto theme = editor->getTheme();
        const auto barColour = theme.rainbow ? juce::Colour (0.25f, 0.65f, 1.0f, (juce::uint8) 255) : theme.glow;
        // The centre of bar18Far is 139.5 px out: past the 96 px end of a silent bar and short of
        // the 144 px of a full one.
        const auto under = withGlow (tier, juce::Colour (kBg[tier]), bar18Far);

        const auto quiet = paint ("bands0-tier" + juce::String (tier));
        EXPECT_LE (colourDistance (at (quiet, bar18Far), under), 3);

        // Written straight into the editor. updateSpectrum is not called, so nothing lowers the
        // level before the paint.
        editor->bands[18] = 1.0f; // out to radius 144
        const auto loud = paint ("bands1-tier" + juce::String (tier));
        EXPECT_LE (colourDistance (at (loud, bar18Far), under.overlaidWith (barColour.withAlpha (0.495f))), 3);
    }
}

TEST_F (EditorPaintTest, PullAnimationShakesFlashesAndTurns)
{
    const auto white = juce::Colour (0xfff4f5f8);
    const auto isWhite = [] (juce::Colour c) { return c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250; };

    // The flash starts at 0.85 at 0.45 s and fades in a straight line over 0.55 s, so at 0.6 s it
    // is 0.85 * (1 - 0.15 / 0.55), about 0.62. The idle row carries an elapsed time of 0.3 to show
    // that it has no effect when no pull runs.
    const struct { const char* name; float elapsed; bool running; float flash; bool capsuleAtRest; bool handleAtRest; } cases[] = {
        { "idle", 0.3f, false, 0.0f, true, true },
        { "start", 0.0f, true, 0.0f, true, true },
        { "largest shake", 0.02618f, true, 0.0f, false, false },
        { "turning", 0.3f, true, 0.0f, false, false },
        { "pulled", 0.45f, true, 0.85f, true, true }, // the handle is back near its resting angle
        { "turn done", 0.6f, true, 0.85f * (1.0f - 0.15f / 0.55f), true, true },
        { "fading", 0.9f, true, 0.85f * (1.0f - 0.45f / 0.55f), true, true },
    };

    reset (1);
    const auto still = paint ("anim-still");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A start of -1 stands for no pull. The clock stays at 0 throughout, so the frames of a
        // running pull differ through pullElapsed alone.
        editor->pullStartMs = c.running ? 0.0 : -1.0;
        editor->pullElapsed = c.elapsed;
        const auto image = paint (juce::String ("anim-") + c.name);

        EXPECT_LE (colourDistance (at (image, lowerHalf), white.overlaidWith (juce::Colours::white.withAlpha (c.flash))), 2);
        // A shaken capsule slides over this pixel and changes it, so equality with the still image
        // tells whether it is at rest.
        EXPECT_EQ (at (image, besideCapsuleRight) == at (still, besideCapsuleRight), c.capsuleAtRest);
        EXPECT_EQ (isWhite (at (image, knobHandle)), c.handleAtRest);
    }
}
