/*
 * Supplies the editor's look: a palette for the last pull's rarity, colour helpers, the lock icon
 * and the fonts. getTheme builds a fresh Theme on each call, so a new rarity shows at the next
 * paint without any stored state. The drawing code passes its own colour mapping to
 * makeRainbowGradient, which is how bypass and mix reach the rainbow's stops.
 */
#include "Theme.h"
#include "LurrenVimboEditor.h"
#include "LurrenVimboFonts.h"

namespace
{
// Colours are 0xAARRGGBB and matched by position alone. Twelve arguments share one type, so two
// swapped ones would still compile.
Theme makeTheme (juce::uint32 bg, juce::uint32 panel, juce::uint32 outline, juce::uint32 glow,
                 juce::uint32 accent, juce::uint32 text, juce::uint32 textDim, juce::uint32 shadow,
                 juce::uint32 capsuleTop, juce::uint32 capsuleBottom, juce::uint32 pullTop,
                 juce::uint32 pullBottom, bool rainbow)
{
    Theme t;
    t.bg = juce::Colour (bg);
    t.panel = juce::Colour (panel);
    t.outline = juce::Colour (outline);
    t.glow = juce::Colour (glow);
    t.accent = juce::Colour (accent);
    t.text = juce::Colour (text);
    t.textDim = juce::Colour (textDim);
    t.shadow = juce::Colour (shadow);
    t.capsuleTop = juce::Colour (capsuleTop);
    t.capsuleBottom = juce::Colour (capsuleBottom);
    t.pullTop = juce::Colour (pullTop);
    t.pullBottom = juce::Colour (pullBottom);
    t.rainbow = rainbow;
    return t;
}
} // namespace

Theme LurrenVimboEditor::getTheme() const
{
    switch (proc.lastPullRarity.load())
    {
        case 1:
            return makeTheme (0xff0a1c3d, 0xff122a55, 0x385ea8ff, 0xff5ea8ff, 0xff5ea8ff, 0xffe8f2ff, 0xff9cc3ee,
                              0x995ea8ff, 0xff8ccbff, 0xff2f7fe0, 0xff8ccbff, 0xff2f7fe0, false);
        case 2:
            return makeTheme (0xff2a1a03, 0xff3d2908, 0x47ffc940, 0xffffc940, 0xffffc940, 0xfffff6dc, 0xffe6c77a,
                              0xbfffc940, 0xffffe98f, 0xffe09a12, 0xffffe98f, 0xffe09a12, false);
        case 3:
            return makeTheme (0xff140a2a, 0xff23153f, 0x2effffff, 0xffffffff, 0xfffff6a8, 0xfffbf7ff, 0xffcdbdf0,
                              0xccffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, true);
        // Takes rarity 0 as well as any value outside 1 to 3.
        default:
            return makeTheme (0xff1d232c, 0xff28303b, 0x1affffff, 0xffc9d1db, 0xffc9d1db, 0xffeef1f5, 0xffa9b3bf,
                              0x59c9d1db, 0xffeef1f5, 0xff9aa4b1, 0xffd5dbe3, 0xff8a94a1, false);
    }
}

// Rarities 0 to 2 repeat the accents in getTheme, so a change there needs the same change here to
// keep them matching. Rarity 3 has a colour of its own.
juce::Colour rarityColour (int rarity)
{
    switch (rarity)
    {
        case 1: return juce::Colour (0xff5ea8ffu);
        case 2: return juce::Colour (0xffffc940u);
        case 3: return juce::Colour (0xffff6b8au);
        default: return juce::Colour (0xffc9d1dbu);
    }
}

// Brightness here is the strongest channel, so white and a full blue both come out as the same 70
// % grey. Alpha is kept.
juce::Colour greyed (juce::Colour c)
{
    return c.withSaturation (0.0f).withMultipliedBrightness (0.7f);
}

juce::ColourGradient makeRainbowGradient (juce::Rectangle<float> area, ColourMap map)
{
    const auto last = map (kRainbowColours[5]);
    const auto first = map (kRainbowColours[0]);

    juce::ColourGradient gradient (first, area.getX(), area.getY(),
                                   last, area.getX() + area.getWidth(), area.getY(), false);

    // The constructor has set the stops at 0 and 1; these four go between them at 0.2, 0.4, 0.6
    // and 0.8. Both ends share one y, so the colours run from left to right.
    for (int i = 1; i <= 4; ++i)
        gradient.addColour ((double) i / 5.0, map (kRainbowColours[(size_t) i]));

    return gradient;
}

void drawLockIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool filled)
{
    // Everything is a fraction of the largest centred square: an area of 40 by 20 gives s = 20 and
    // starts 10 in from the left.
    const float s = juce::jmin (area.getWidth(), area.getHeight());
    const float x0 = area.getX() + (area.getWidth() - s) / 2.0f;
    const float y0 = area.getY() + (area.getHeight() - s) / 2.0f;
    const float cx = x0 + 0.5f * s;
    const float r = 0.19f * s;

    juce::Path shackle;
    shackle.startNewSubPath (cx - r, y0 + 0.46f * s);
    shackle.lineTo (cx - r, y0 + 0.30f * s);
    // Half a circle from left over the top to right. The final false continues the left leg
    // instead of starting a new subpath, so the shackle is stroked as one line, and both legs end
    // at 0.46, where the body begins.
    shackle.addCentredArc (cx, y0 + 0.30f * s, r, r, 0.0f,
                           -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, false);
    shackle.lineTo (cx + r, y0 + 0.46f * s);

    g.setColour (colour);
    g.strokePath (shackle, juce::PathStrokeType (0.09f * s, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));

    const juce::Rectangle<float> body (x0 + 0.17f * s, y0 + 0.46f * s, 0.66f * s, 0.42f * s);

    if (filled)
        g.fillRoundedRectangle (body, 0.08f * s);
    else
        g.drawRoundedRectangle (body, 0.08f * s, 0.09f * s);
}

juce::Font makeFont (float height, bool bold)
{
    // Parsed once for the module's lifetime; both faces on the first call, whichever is asked for.
    static const juce::Typeface::Ptr interRegular =
        juce::Typeface::createSystemTypefaceFor (LurrenVimboFonts::InterRegular_otf,
                                                 (size_t) LurrenVimboFonts::InterRegular_otfSize);
    static const juce::Typeface::Ptr interBold =
        juce::Typeface::createSystemTypefaceFor (LurrenVimboFonts::InterBold_otf,
                                                 (size_t) LurrenVimboFonts::InterBold_otfSize);

    // The Font is made anew for each call, but the typeface behind it is shared, so asking for
    // another height does not parse the data again.
    return juce::Font (bold ? interBold : interRegular).withHeight (height);
}
