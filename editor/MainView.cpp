/*
 * Paints the editor's window from back to front: backdrop, spectrum bars, mix track and arc,
 * capsule, pull knob. paint reads the mix, the bypass and the tier, then draws straight to the
 * window or, below tier 2, reuses an image when its inputs match those of the previous paint. The
 * draw functions share the dial's centre and take the pull's progress from pullStartMs and
 * pullElapsed, which are only read here. The clock is read in drawBackground alone, for the
 * turning rays of tiers 2 and 3 and the sparkles of tier 3.
 */
#include "LurrenVimboEditor.h"

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
// The capsule's box (147 to 297 down) and the knob's (378 to 452) are written out as numbers
// further down, so moving a centre means changing those too.
constexpr float kDialX = 380.0f, kDialY = 222.0f;
constexpr float kKnobX = 380.0f, kKnobY = 415.0f;

// Where the top tier's sparkles sit, as fractions of the window's width and height.
constexpr float kSparklePositions[8][2] = {
    { 0.18f, 0.22f }, { 0.82f, 0.30f }, { 0.74f, 0.84f }, { 0.30f, 0.88f },
    { 0.62f, 0.16f }, { 0.92f, 0.62f }, { 0.40f, 0.30f }, { 0.55f, 0.92f },
};

// Angle 0 points up and angles grow clockwise, as in juce::Path's arcs: onCircle (75, pi / 2) lies
// 75 to the right of the dial's centre.
juce::Point<float> onCircle (float radius, float angle)
{
    return { kDialX + radius * std::sin (angle), kDialY - radius * std::cos (angle) };
}

// The clamp bounds the index into kRarityLabels and holds the number of stars to 1 to 4, whatever
// value the processor stores.
int currentTier (const LurrenVimboProcessor& proc)
{
    return juce::jlimit (0, 3, (int) proc.lastPullRarity.load());
}
} // namespace

void LurrenVimboEditor::paint (juce::Graphics& g)
{
    const auto theme = getTheme();
    const float mix = proc.apvts.getRawParameterValue ("mix")->load() * 0.01f;
    const bool bypassed = proc.apvts.getRawParameterValue ("bypass")->load() > 0.5f;
    const int tier = currentTier (proc);

    // Takes its target as a parameter because it draws either to the window or into stillView's
    // image; a call on g in here would miss the image.
    const auto drawView = [&] (juce::Graphics& view)
    {
        // Below tier 2 nothing moves behind the dial: background, title and heading are one
        // image, repainted when the tier changes.
        if (tier <= 1 && keepLayers)
            stillBackdrop.draw (view, tier, { 0, 0, 760, 500 }, [&] (juce::Graphics& b) { drawBackdrop (b, theme); });
        else
            drawBackdrop (view, theme);

        drawSpectrumRing (view, theme, mix, bypassed);

        // At radius 84.5 and 7 wide, the track covers radii 81 to 88. That fits between the
        // capsule, which ends at 75, and the spectrum bars, which start at 90.
        const juce::PathStrokeType ringStroke (7.0f);

        juce::Path track;
        track.addCentredArc (kDialX, kDialY, 84.5f, 84.5f, 0.0f, 0.0f, kTwoPi, true);
        view.setColour (juce::Colours::white.withAlpha (0.1f));
        view.strokePath (track, ringStroke);

        if (mix > 0.001f)
        {
            juce::Path arc;
            // The arc starts at the top and runs clockwise, so a mix of 0.25 ends at three
            // o'clock.
            arc.addCentredArc (kDialX, kDialY, 84.5f, 84.5f, 0.0f, 0.0f, mix * kTwoPi, true);
            view.setColour (bypassed ? greyed (theme.accent) : theme.accent);
            view.strokePath (arc, ringStroke);
        }

        drawCapsule (view, theme, mix, bypassed);
        drawPullKnob (view, theme);
    };

    // From tier 2 on the rays turn with the clock, so an image of the view would be out of date by
    // the next paint. lastViewInputs and viewGeneration are left alone here and go on describing
    // the last view below tier 2.
    if (tier > 1 || ! keepLayers)
    {
        drawView (g);
        return;
    }

    // Below tier 2 the whole view is a function of what paint reads besides the clock. Once it
    // has stayed the same for two paints (an idle editor: no audio, no animation, no change)
    // it comes from one image until something changes.
    ViewInputs inputs;
    // Whatever a draw function reads below tier 2 has to be recorded here and compared in
    // ViewInputs; otherwise a change to it would leave the old image on screen.
    inputs.tier = tier;
    inputs.mix = mix;
    inputs.bypassed = bypassed;
    inputs.locked = proc.globalLock.load();
    // With no pull running, pullElapsed is not drawn. Replacing a leftover value by -1 keeps it
    // from making two equal views compare as different.
    inputs.pullElapsed = pullStartMs >= 0.0 ? pullElapsed : -1.0f;
    inputs.bands = bands;

    if (! (inputs == lastViewInputs))
    {
        // The first paint lands here, as the initial tier of -1 matches no clamped one. A changed
        // view goes straight to the window, so an animation does not pay for a new image at each
        // step. The mask wraps the number from 0xffffff to 0, which keeps it from overflowing or
        // turning negative.
        lastViewInputs = inputs;
        viewGeneration = (viewGeneration + 1) & 0xffffff;
        drawView (g);
        return;
    }

    stillView.draw (g, viewGeneration, { 0, 0, 760, 500 }, drawView);
}

void LurrenVimboEditor::drawBackdrop (juce::Graphics& g, const Theme& theme)
{
    // The fill comes first and covers everything: stillView's image is RGB, without alpha, so no
    // pixel may be left undrawn.
    g.fillAll (theme.bg);
    drawBackground (g, theme);

    g.setColour (theme.text);
    g.setFont (makeFont (20.0f, true));
    g.drawText ("Lurren Vimbo", juce::Rectangle<float> (22.0f, 0.0f, 400.0f, 56.0f), juce::Justification::centredLeft, true);

    g.setColour (theme.outline);
    g.fillRect (juce::Rectangle<int> (0, 56, 760, 1));

    g.setColour (theme.textDim);
    g.setFont (makeFont (12.0f, false));
    g.drawText ("Effects", juce::Rectangle<float> (22.0f, 72.0f, 200.0f, 16.0f), juce::Justification::centredLeft, true);
}

void LurrenVimboEditor::drawBackground (juce::Graphics& g, const Theme& theme)
{
    // For tiers 0 and 1 the time must not reach a pixel, because their backdrop is kept as an
    // image. Tier 1 therefore has a rotation of 0.
    const float t = (float) ((nowMs() - openedMs) / 1000.0);
    const int tier = currentTier (proc);

    if (tier >= 1)
    {
        // Tier 1 gets 18 rays of 8 degrees with gaps of 12. Tier 2 gets 23 rays of 7 degrees; 16
        // does not divide 360, so the last ray ends at 359 and leaves a gap of 1. Tier 3 gets 15
        // groups of three 5-degree rays, 15 degrees in all, then a gap of 9.
        const float step = tier == 1 ? 20.0f : (tier == 2 ? 16.0f : 24.0f);
        const float width = tier == 1 ? 8.0f : (tier == 2 ? 7.0f : 5.0f);
        const float alpha = tier == 1 ? 0.08f : (tier == 2 ? 0.13f : 0.12f);
        const float rotation = tier == 1 ? 0.0f : 0.05f * t;
        const int raysPerGroup = tier == 3 ? 3 : 1;
        const float widthRad = juce::degreesToRadians (width);
        const juce::Point<float> centre (kDialX, kDialY);

        // Rays never touch others of their place in a group, so those of one colour and place
        // can be one path, filled place by place as the rays would be one by one. Steep rays
        // (within 45 degrees of vertical) and shallow ones go into separate paths: a shallow
        // edge puts many points on each line of JUCE's edge table, and the table then grows
        // for every line of the path, so it is kept away from the tall steep rays.
        const auto isSteep = [] (float angle) { return std::abs (std::cos (angle)) >= std::abs (std::sin (angle)); };

        for (int i = 0; i < raysPerGroup; ++i)
        {
            // Rays of the previous place must go, or they would be filled a second time and their
            // translucent colour would build up.
            for (auto& path : rayPaths)
                path.clear();

            int group = 0;
            for (float s = 0.0f; s < 360.0f; s += step, ++group)
            {
                const float a = juce::degreesToRadians (s + (float) i * width) + rotation;
                const int colourIndex = tier == 3 ? (group + 2 * i) % 6 : 0;
                // Both edges must be steep: a ray from 40 to 48 degrees crosses the diagonal and
                // counts as shallow.
                const bool steep = isSteep (a) && isSteep (a + widthRad);
                // Slots come in pairs, steep then shallow, so colour 2 uses slots 4 and 5 and k /
                // 2 below gives the colour back. A radius of 900 puts the ray's far edge outside
                // the window, whose farthest corner is about 471 from the dial.
                rayPaths[(size_t) (2 * colourIndex + (steep ? 0 : 1))]
                    .addTriangle (centre, onCircle (900.0f, a), onCircle (900.0f, a + widthRad));
            }

            for (size_t k = 0; k < rayPaths.size(); ++k)
            {
                if (rayPaths[k].isEmpty())
                    continue;
                g.setColour ((tier == 3 ? kRainbowColours[k / 2] : theme.glow).withAlpha (alpha));
                g.fillPath (rayPaths[k]);
            }
        }
    }

    const auto glowColour = tier == 2 ? juce::Colour (0xffffdc78u) : (tier == 3 ? juce::Colours::white : theme.glow);
    const float glowAlpha = tier == 0 ? 0.16f : (tier == 1 ? 0.35f : 0.45f);
    const float glowRadius = tier == 3 ? 240.0f : 200.0f;

    const auto fillGlow = [&] (juce::Graphics& target)
    {
        // Both ends have the same colour and differ in alpha alone. The glow reaches zero exactly
        // at the ellipse's edge, so no rim shows.
        target.setGradientFill (juce::ColourGradient (glowColour.withAlpha (glowAlpha), kDialX, kDialY,
                                                      glowColour.withAlpha (0.0f), kDialX + glowRadius, kDialY, true));
        target.fillEllipse (kDialX - glowRadius, kDialY - glowRadius, 2.0f * glowRadius, 2.0f * glowRadius);
    };

    // The glow is a layer of its own, so over turning rays it can come from an image too.
    if (keepLayers)
        glowLayer.draw (g, tier, juce::Rectangle<float> (kDialX - glowRadius, kDialY - glowRadius, 2.0f * glowRadius,
                                                         2.0f * glowRadius).toNearestInt(), fillGlow);
    else
        fillGlow (g);

    if (tier == 3)
    {
        for (int i = 0; i < 8; ++i)
        {
            // l swings between 0 and 1, and the 1.7 per sparkle keeps them out of step. It drives
            // size and opacity together: at l = 1 the points reach 8 pixels and alpha is 0.9, at l
            // = 0 they are 4 and 0.35.
            const float l = 0.5f * std::sin (1.7f * (float) i + 2.0f * t) + 0.5f;
            const float m = 4.0f + 4.0f * l;
            const float q = 0.22f * m;

            juce::Path sparkle;
            sparkle.startNewSubPath (0.0f, -m);
            sparkle.lineTo (q, -q);
            sparkle.lineTo (m, 0.0f);
            sparkle.lineTo (q, q);
            sparkle.lineTo (0.0f, m);
            sparkle.lineTo (-q, q);
            sparkle.lineTo (-m, 0.0f);
            sparkle.lineTo (-q, -q);
            sparkle.closeSubPath();

            g.setColour (juce::Colours::white.withAlpha (0.35f + 0.55f * l));
            g.fillPath (sparkle, juce::AffineTransform::translation (kSparklePositions[i][0] * 760.0f,
                                                                     kSparklePositions[i][1] * 500.0f));
        }
    }
}

void LurrenVimboEditor::drawSpectrumRing (juce::Graphics& g, const Theme& theme, float mix, bool bypassed)
{
    // The bars never vanish with the mix: alpha runs from 0.495 at mix 0 to 0.9 at mix 1, and
    // bypass fixes it at 0.4.
    const float alpha = bypassed ? 0.4f : (0.55f + 0.45f * mix) * 0.9f;

    for (int e = 0; e < 72; ++e)
    {
        // A silent band keeps a stub of 6. A full one is 54 long and ends at radius 144, which is
        // y = 366 at the bottom of the ring, just above the knob's top at 378.
        const float length = 6.0f + 48.0f * bands[(size_t) e];
        const float angle = (float) e * kTwoPi / 72.0f;

        auto colour = theme.rainbow ? juce::Colour ((float) e / 72.0f, 0.65f, 1.0f, (juce::uint8) 255) : theme.glow;
        if (bypassed)
            colour = greyed (colour);

        juce::Path bar;
        // The bar is built pointing down from the origin, hence the extra half turn: band 0 ends
        // up at the top and band 18, at 90 degrees, on the right. The rotation has to come before
        // the move to the dial's centre.
        bar.addRoundedRectangle (-2.0f, 90.0f, 4.0f, length, 2.0f);
        g.setColour (colour.withAlpha (alpha));
        g.fillPath (bar, juce::AffineTransform::rotation (angle + kPi).translated (kDialX, kDialY));
    }
}

void LurrenVimboEditor::drawCapsule (juce::Graphics& g, const Theme& theme, float mix, bool bypassed)
{
    float shake = 0.0f, flash = 0.0f;

    if (pullStartMs >= 0.0)
    {
        const float e = pullElapsed;

        // The shake dies out at 0.45, just as the flash starts at 0.85; the flash then fades
        // evenly to 0 at 1.0. Halfway, at 0.725, it is 0.425.
        if (e < 0.45f)
            shake = 5.0f * std::sin (60.0f * e) * (1.0f - e / 0.45f);
        else
            flash = 0.85f * juce::jmax (0.0f, 1.0f - (e - 0.45f) / 0.55f);
    }

    // The capsule's parts are all placed from cx, so they shake as one. The shift stays within 5,
    // so the capsule reaches no further than 80 from the dial's centre and does not touch the
    // track at 81.
    const float cx = kDialX + shake;
    const int tier = currentTier (proc);

    // Mix fades the capsule's colours; bypass greys them.
    const float saturation = 0.35f + 0.65f * mix;
    // At mix 1 both factors are 1 and colours pass unchanged; at mix 0 they keep 35 % of their
    // saturation and 70 % of their brightness.
    const float brightness = 0.7f + 0.3f * mix;
    const auto map = [bypassed, saturation, brightness] (juce::Colour c)
    {
        return bypassed ? greyed (c) : c.withMultipliedSaturation (saturation).withMultipliedBrightness (brightness);
    };

    juce::Path capsule;
    capsule.addEllipse (cx - 75.0f, 147.0f, 150.0f, 150.0f);

    // The blur is the dearest thing here; it is kept until the capsule moves.
    if (! bypassed)
    {
        if (keepLayers)
            capsuleShadow.drawForPath (g, theme.shadow, capsule);
        else
            juce::DropShadow (theme.shadow, 36, { 0, 0 }).drawForPath (g, capsule);
    }

    {
        // The clip cuts the rectangles below to the capsule's circle. It ends with this block, so
        // the white outline that follows is drawn whole and covers the cut edge.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (capsule);

        const juce::Rectangle<float> upper (cx - 75.0f, 147.0f, 150.0f, 75.0f);
        if (theme.rainbow)
            g.setGradientFill (makeRainbowGradient (upper, map));
        else
            g.setGradientFill (juce::ColourGradient (map (theme.capsuleTop), cx - 75.0f, 147.0f,
                                                     map (theme.capsuleBottom), cx - 75.0f, 222.0f, false));
        g.fillRect (upper);

        g.setColour (map (juce::Colour (0xfff4f5f8u)));
        g.fillRect (juce::Rectangle<float> (cx - 75.0f, 222.0f, 150.0f, 75.0f));

        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillRect (juce::Rectangle<float> (cx - 75.0f, 220.0f, 150.0f, 4.0f));

        juce::Path highlight;
        // Centred on the origin so that the tilt of 25 degrees turns it about its own middle
        // before it moves to the upper left.
        highlight.addEllipse (-17.0f, -8.0f, 34.0f, 16.0f);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.fillPath (highlight, juce::AffineTransform::rotation (-0.43633232f).translated (cx - 36.0f, 171.0f));

        if (flash > 0.0f)
        {
            // Last inside the clip, so the flash whitens both halves and the highlight, while the
            // outline, label and stars drawn later stay visible.
            g.setColour (juce::Colours::white.withAlpha (flash));
            g.fillRect (juce::Rectangle<float> (cx - 75.0f, 147.0f, 150.0f, 150.0f));
        }
    }

    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.drawEllipse (cx - 73.5f, 148.5f, 147.0f, 147.0f, 3.0f);

    juce::GlyphArrangement glyphs;
    // The text is turned into a path to centre it by the bounds of its drawn shape rather than by
    // font metrics, which include blank space.
    glyphs.addLineOfText (makeFont (48.0f, true), kRarityLabels[tier], 0.0f, 0.0f);
    juce::Path label;
    glyphs.createPath (label);
    const auto bounds = label.getBounds();
    const auto toCentre = juce::AffineTransform::translation (cx - bounds.getCentreX(), 218.0f - bounds.getCentreY());

    g.setColour (juce::Colours::black.withAlpha (bypassed ? 0.35f : 0.55f));
    g.fillPath (label, toCentre.translated (0.0f, 2.0f));
    g.setColour (juce::Colours::white);
    g.fillPath (label, toCentre);

    const int stars = tier + 1;
    for (int i = 0; i < stars; ++i)
    {
        // Stars are 15 apart and centred as a row: one star sits at cx, four at cx - 22.5, - 7.5,
        // + 7.5 and + 22.5.
        const juce::Point<float> centre (cx - 7.5f * (float) stars + 15.0f * ((float) i + 0.5f), 249.0f);
        const auto base = theme.rainbow ? kRainbowColours[(size_t) ((2 * i) % 6)].darker (0.15f) : theme.capsuleBottom;

        juce::Path star;
        star.addStar (centre, 5, 2.6f, 6.2f, 0.0f);
        g.setColour (map (base));
        g.fillPath (star);
    }
}

void LurrenVimboEditor::drawPullKnob (juce::Graphics& g, const Theme& theme)
{
    juce::Graphics::ScopedSaveState saved (g);

    // Under the global lock every fill of the knob is drawn at 40 % of its own opacity.
    const float dim = proc.globalLock.load() ? 0.4f : 1.0f;

    g.setColour (juce::Colours::black.withAlpha (0.35f).withMultipliedAlpha (dim));
    g.fillEllipse (343.0f, 382.0f, 74.0f, 74.0f);

    const juce::Rectangle<float> body (343.0f, 378.0f, 74.0f, 74.0f);
    if (theme.rainbow)
        g.setGradientFill (makeRainbowGradient (body, [] (juce::Colour c) { return c; }));
    else
        g.setGradientFill (juce::ColourGradient (theme.pullTop, 343.0f, 378.0f, theme.pullBottom, 343.0f, 452.0f, false));
    // This has to follow the gradient, because setting a new fill also resets the opacity. The
    // solid colours carry dim in their own alpha instead.
    g.setOpacity (dim);
    g.fillEllipse (body);

    g.setColour (juce::Colours::white.withAlpha (0.85f).withMultipliedAlpha (dim));
    g.drawEllipse (344.5f, 379.5f, 71.0f, 71.0f, 3.0f);

    float crank = -kPi / 6.0f;
    if (pullStartMs >= 0.0)
    {
        // One full turn that starts fast and slows down: at 0.3, b is 0.5 and 87.5 % of the turn
        // is done. It ends at the resting angle plus a whole turn, so the handle does not jump
        // when the pull is over.
        const float b = juce::jlimit (0.0f, 1.0f, pullElapsed / 0.6f);
        const float rest = 1.0f - b;
        crank = (1.0f - rest * rest * rest) * kTwoPi - kPi / 6.0f;
    }

    juce::Path handle;
    handle.addRoundedRectangle (-25.0f, -7.0f, 50.0f, 14.0f, 7.0f);
    g.setColour (juce::Colours::white.withMultipliedAlpha (dim));
    g.fillPath (handle, juce::AffineTransform::rotation (crank).translated (kKnobX, kKnobY));
}
