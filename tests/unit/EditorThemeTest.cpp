/*
 * Pins down the editor's palettes and the helpers that derive and draw its colours. The theme test
 * stores a rarity in the processor and compares what getTheme returns with a row of literal
 * values. The other tests call rarityColour, greyed, makeRainbowGradient and drawLockIcon
 * directly, without an editor, and check exact colours, gradient stops or pixels painted into a
 * blank image.
 */
#include "EditorTestSupport.h"
#include <gtest/gtest.h>

using lvtest::blankImage;
using lvtest::colourDistance;

namespace
{
// The rows of kPalettes are filled in by position, so a field moved here needs the same move in
// each row.
struct Palette
{
    juce::uint32 bg, panel, outline, glow, accent, text, textDim, shadow, capsuleTop, capsuleBottom, pullTop, pullBottom;
    bool rainbow;
};

// The first byte of a value is its alpha. Outline and shadow are translucent: the first row's
// shadow has 0x59, which is 89 / 255 or about 0.35.
const Palette kPalettes[4] = {
    { 0xff1d232c, 0xff28303b, 0x1affffff, 0xffc9d1db, 0xffc9d1db, 0xffeef1f5, 0xffa9b3bf, 0x59c9d1db,
      0xffeef1f5, 0xff9aa4b1, 0xffd5dbe3, 0xff8a94a1, false },
    { 0xff0a1c3d, 0xff122a55, 0x385ea8ff, 0xff5ea8ff, 0xff5ea8ff, 0xffe8f2ff, 0xff9cc3ee, 0x995ea8ff,
      0xff8ccbff, 0xff2f7fe0, 0xff8ccbff, 0xff2f7fe0, false },
    { 0xff2a1a03, 0xff3d2908, 0x47ffc940, 0xffffc940, 0xffffc940, 0xfffff6dc, 0xffe6c77a, 0xbfffc940,
      0xffffe98f, 0xffe09a12, 0xffffe98f, 0xffe09a12, false },
    { 0xff140a2a, 0xff23153f, 0x2effffff, 0xffffffff, 0xfffff6a8, 0xfffbf7ff, 0xffcdbdf0, 0xccffffff,
      0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, true },
};

class EditorThemeTest : public ::testing::Test
{
protected:
    LurrenVimboProcessor proc;
    std::unique_ptr<juce::AudioProcessorEditor> editor { proc.createEditor() };
    LurrenVimboEditor& ed = dynamic_cast<LurrenVimboEditor&> (*editor);
};
} // namespace

TEST_F (EditorThemeTest, EveryRarityMapsToItsPaletteColumn)
{
    // Rarities outside 0 to 3 fall back to the first palette; -1 and 4 are the nearest values on
    // either side.
    const struct { int rarity; int column; } cases[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lastPullRarity " + std::to_string (c.rarity));
        proc.lastPullRarity.store (c.rarity);
        const auto t = ed.getTheme();
        const auto& p = kPalettes[c.column];

        EXPECT_EQ (t.bg.getARGB(), p.bg);
        EXPECT_EQ (t.panel.getARGB(), p.panel);
        EXPECT_EQ (t.outline.getARGB(), p.outline);
        EXPECT_EQ (t.glow.getARGB(), p.glow);
        EXPECT_EQ (t.accent.getARGB(), p.accent);
        EXPECT_EQ (t.text.getARGB(), p.text);
        EXPECT_EQ (t.textDim.getARGB(), p.textDim);
        EXPECT_EQ (t.shadow.getARGB(), p.shadow);
        EXPECT_EQ (t.capsuleTop.getARGB(), p.capsuleTop);
        EXPECT_EQ (t.capsuleBottom.getARGB(), p.capsuleBottom);
        EXPECT_EQ (t.pullTop.getARGB(), p.pullTop);
        EXPECT_EQ (t.pullBottom.getARGB(), p.pullBottom);
        EXPECT_EQ (t.rainbow, p.rainbow);
    }
}

TEST (EditorTheme, RarityColours)
{
    // Rarity 3 is pink here, the first rainbow stop, although its palette has a white glow and a
    // pale yellow accent, so this lookup cannot be replaced by a theme field.
    const struct { int rarity; juce::uint32 argb; } cases[] = {
        { -1, 0xffc9d1db }, { 0, 0xffc9d1db }, { 1, 0xff5ea8ff }, { 2, 0xffffc940 }, { 3, 0xffff6b8a }, { 4, 0xffc9d1db }, { 5, 0xffc9d1db },
    };

    for (const auto& c : cases)
        EXPECT_EQ (rarityColour (c.rarity).getARGB(), c.argb) << "rarity " << c.rarity;

    EXPECT_EQ (kRainbowColours[0], rarityColour (3));
}

TEST (EditorTheme, GreyedKeepsAlphaAndScalesTheBrightestChannel)
{
    // The grey is 0.7 of the brightest channel with the fraction dropped: 0xdb is 219 and gives
    // 153, or 0x99, while 255 gives 178, or 0xb2. A colour with one channel at 255 therefore ends
    // up as the same grey as white.
    const struct { juce::uint32 in, out; } cases[] = {
        { 0xffc9d1db, 0xff999999 },
        { 0xff5ea8ff, 0xffb2b2b2 },
        { 0xffffc940, 0xffb2b2b2 },
        { 0xffff6b8a, 0xffb2b2b2 },
        { 0xffffffff, 0xffb2b2b2 },
        { 0x80ffffff, 0x80b2b2b2 },
        { 0xff000000, 0xff000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (greyed (juce::Colour (c.in)).getARGB(), c.out) << std::hex << c.in;
}

TEST (EditorTheme, RainbowGradientRunsLeftToRightWithSixEvenStops)
{
    const juce::Rectangle<float> area (10.0f, 10.0f, 36.0f, 16.0f);
    const auto gradient = makeRainbowGradient (area, [] (juce::Colour c) { return c; });

    EXPECT_FALSE (gradient.isRadial);
    EXPECT_EQ (gradient.point1, juce::Point<float> (10.0f, 10.0f));
    EXPECT_EQ (gradient.point2, juce::Point<float> (46.0f, 10.0f));
    ASSERT_EQ (gradient.getNumColours(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (gradient.getColourPosition (i), i / 5.0, 1e-9) << "stop " << i;
        EXPECT_EQ (gradient.getColour (i), kRainbowColours[(size_t) i]) << "stop " << i;
    }

    // Painted, the colour depends on x only: pink at the left edge, violet at the right.
    auto image = blankImage (60, 40);
    {
        juce::Graphics g (image);
        g.setGradientFill (gradient);
        g.fillRect (area);
    }

    for (int y : { 10, 17, 25 })
    {
        // The centre of pixel 10 is 0.5 px into a width of 36, about 7 percent of the way from the
        // first stop to the second, so the colour is close to pink without matching it. The right
        // edge mirrors this.
        EXPECT_LE (colourDistance (image.getPixelAt (10, y), juce::Colour (0xffff6b8a)), 8) << "y " << y;
        EXPECT_LE (colourDistance (image.getPixelAt (45, y), juce::Colour (0xff9b7bff)), 8) << "y " << y;
        EXPECT_EQ (image.getPixelAt (27, y), image.getPixelAt (27, 10)) << "y " << y;
    }
}

TEST (EditorTheme, RainbowGradientPassesEveryStopThroughTheMap)
{
    const auto gradient = makeRainbowGradient ({ 0.0f, 0.0f, 100.0f, 10.0f }, [] (juce::Colour c) { return greyed (c); });

    ASSERT_EQ (gradient.getNumColours(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (gradient.getColour (i), greyed (kRainbowColours[(size_t) i])) << "stop " << i;
}

TEST (EditorTheme, LockIconSitsInACentredSquareOfTheShorterSide)
{
    // A 22 by 14 area at (4, 8): the icon square is (8, 8, 14, 14), 4 px in from the left.
    const juce::Rectangle<float> area (4.0f, 8.0f, 22.0f, 14.0f);
    const auto red = juce::Colour (0xffff0000);

    for (bool filled : { true, false })
    {
        SCOPED_TRACE (filled ? "filled" : "outlined");
        auto image = blankImage (40, 30);
        {
            juce::Graphics g (image);
            drawLockIcon (g, area, red, filled);
        }

        const auto alphaAt = [&] (int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };

        EXPECT_GE (alphaAt (15, 9), 230);  // top of the shackle's arc, y 8.9 to 10.2
        EXPECT_GE (alphaAt (12, 12), 230); // left leg, x 11.7 to 13.0
        EXPECT_GE (alphaAt (17, 12), 230); // right leg, x 17.0 to 18.3
        EXPECT_EQ (alphaAt (15, 12), 0);   // inside the shackle
        // The body starts at x 10.38; its outline is 1.26 px wide, centred on that edge.
        if (filled)
        {
            // Pixel 10 is covered from 10.38 to 11, which is 62 percent, and 0.62 * 255 is about
            // 158.
            EXPECT_NEAR (alphaAt (10, 17), 158, 12);
            EXPECT_GE (alphaAt (11, 17), 250);
            EXPECT_GE (alphaAt (15, 17), 250);
        }
        else
        {
            // The outline reaches 0.63 px to each side of 10.38, from 9.75 to 11.01, so pixel 10
            // is fully covered and pixel 11 by about 1 percent.
            EXPECT_GE (alphaAt (10, 17), 250);
            EXPECT_LE (alphaAt (11, 17), 10);
            EXPECT_EQ (alphaAt (15, 17), 0);
        }

        // Nothing outside the icon square, though the area is wider.
        for (int y = 0; y < 30; ++y)
        {
            // The square takes up columns 8 to 21, so 7 and 22 are its direct neighbours.
            EXPECT_EQ (alphaAt (7, y), 0) << "y " << y;
            EXPECT_EQ (alphaAt (22, y), 0) << "y " << y;
        }

        // The pixel may be partly covered, so alpha is set to full and only the red of the paint
        // is compared.
        EXPECT_EQ (image.getPixelAt (15, 9).withAlpha ((juce::uint8) 255), red);
    }
}
