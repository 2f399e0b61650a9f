/*
 * Paints a rounded push button with a centred icon in the owner's current theme. paintButton
 * settles the state and colours, then hands over to a draw function that works from a rectangle
 * and a colour alone.
 */
#include "IconButton.h"
#include "LurrenVimboEditor.h"
#include "Theme.h"

IconButton::IconButton (int kindToUse, LurrenVimboEditor& ownerEditor)
    : juce::Button (kindToUse == 0 ? "lock" : "save"),
      kind (kindToUse),
      owner (ownerEditor)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::~IconButton() = default;

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto theme = owner.getTheme();
    // Calling an empty std::function throws, so a button without isOn, such as the editor's save
    // button, counts as inactive.
    const bool active = isOn ? isOn() : false;

    const float w = juce::jmax (0.0f, (float) getWidth() - 1.0f);
    const float h = juce::jmax (0.0f, (float) getHeight() - 1.0f);
    const juce::Rectangle<float> frame (0.5f, 0.5f, w, h);

    auto fill = theme.panel;
    if (highlighted)
        fill = fill.brighter (0.15f);
    if (down)
        fill = fill.brighter (0.3f);

    g.setColour (fill);
    g.fillRoundedRectangle (frame, 12.0f);

    g.setColour (active ? theme.accent : theme.outline);
    g.drawRoundedRectangle (frame, 12.0f, active ? 2.0f : 1.0f);

    // Centres a 22-pixel icon on the frame: a 48-pixel button has w = 47, so the icon runs from 13
    // to 35.
    const juce::Rectangle<float> icon (0.5f + (w - 22.0f) / 2.0f, 0.5f + (h - 22.0f) / 2.0f, 22.0f, 22.0f);

    if (kind == 0)
        drawLockIcon (g, icon, active ? theme.accent : theme.text, active);
    else
        drawSaveIcon (g, icon, theme.text);
}

void drawSaveIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const float m = juce::jmin (area.getWidth(), area.getHeight());
    // In a 22-pixel area s is 17.6, which leaves a margin of 2.2 for the outer half of the
    // outline.
    const float s = 0.8f * m;
    const float x0 = area.getX() + (area.getWidth() - s) / 2.0f;
    const float y0 = area.getY() + (area.getHeight() - s) / 2.0f;
    const float t = 0.09f * m; // from the full size, so the lines match the padlock's

    g.setColour (colour);

    juce::Path body;
    body.startNewSubPath (x0, y0);
    body.lineTo (x0 + 0.8f * s, y0);
    body.lineTo (x0 + s, y0 + 0.2f * s);
    body.lineTo (x0 + s, y0 + s);
    body.lineTo (x0, y0 + s);
    body.closeSubPath();
    g.strokePath (body, juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.drawRect (juce::Rectangle<float> (x0 + 0.22f * s, y0, 0.45f * s, 0.30f * s), t);
    // 0.55 + 0.45 = 1, so the label ends on the body's bottom edge.
    g.drawRect (juce::Rectangle<float> (x0 + 0.2f * s, y0 + 0.55f * s, 0.6f * s, 0.45f * s), t);
}
