/*
 * Draws one slot as a card and turns clicks on it into lock, bypass and solo changes. Type and
 * lock live in the processor's slots, amount and bypass in its parameters; clicks write there and
 * the next paint reads the result back. refresh sets the slider colours and opacity, which paint
 * leaves alone. resized fixes the hit areas that the cursor, mouseDown and the drawing share.
 */
#include "EffectCard.h"
#include "LurrenVimboEditor.h"
#include "Theme.h"

namespace
{
constexpr float kCornerSize = 10.0f;
// nameBox gives up this width and paint draws the word in it, so both must use the same value.
constexpr float kSoloWidth = 34.0f;

// Returns the parameter in its own units, not normalised, so an amount of 35% reads as 35; an
// unknown id gives 0.
float rawValue (LurrenVimboProcessor& proc, const juce::String& id)
{
    auto* value = proc.apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

EffectCard::EffectCard (LurrenVimboProcessor& p, int index, LurrenVimboEditor& owner)
    : proc (p), editor (owner), slotIndex (index)
{
    if (auto* amount = proc.apvts.getParameter ("amt" + juce::String (slotIndex)))
        amountAttachment = std::make_unique<juce::SliderParameterAttachment> (*amount, amountSlider, nullptr);

    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    amountSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (amountSlider);
}

EffectCard::~EffectCard()
{
    // The attachment listens to the slider, so it goes first.
    amountAttachment.reset();
}

float EffectCard::amountFraction() const
{
    return juce::jlimit (0.0f, 1.0f, rawValue (proc, "amt" + juce::String (slotIndex)) * 0.01f);
}

bool EffectCard::isBypassed() const
{
    return rawValue (proc, LurrenVimboProcessor::bypassParamId (slotIndex)) > 0.5f;
}

void EffectCard::resized()
{
    // At the editor's card width of 200 the header ends at x = 164 and the lock starts at 166, so
    // no click hits both. The slider ends at 154, just short of the percentage text, which paint
    // starts at 156.
    const int w = getWidth();
    amountSlider.setBounds (4, 34, w - 50, 24);
    headerArea = { 0.0f, 0.0f, (float) (w - 36), 34.0f };
    lockArea = { (float) (w - 34), 4.0f, 28.0f, 28.0f };
}

juce::Rectangle<int> EffectCard::nameBox() const
{
    const int rarity = getFxTypeInfo (proc.slots[(size_t) slotIndex].type.load()).rarity;
    const float badge = kBadgeWidths[rarity];
    const float solo = proc.isSoloed (slotIndex) ? kSoloWidth : 0.0f;
    // The right edge stays at the lock area, or kSoloWidth before it when soloed: with the lock at
    // 166 the name ends near 166 or 132, whatever the badge's width.
    return { juce::roundToInt (badge + 16.0f), 6, juce::roundToInt (lockArea.getX() - badge - 16.0f - solo), 24 };
}

juce::String EffectCard::percentText() const
{
    return juce::String (juce::roundToInt (amountFraction() * 100.0f)) + "%";
}

void EffectCard::refresh()
{
    const auto theme = editor.getTheme();

    const int type = proc.slots[(size_t) slotIndex].type.load();
    if (type == 0)
        return;

    const auto rc = rarityColour (getFxTypeInfo (type).rarity);
    const float a = amountFraction();
    const bool bypassed = isBypassed();

    // The blend starts at a quarter of the rarity colour, so the track keeps a tint at amount 0;
    // at 35% it is 0.25 + 0.75 * 0.35, about 0.51.
    amountSlider.setColour (juce::Slider::trackColourId,
                            bypassed ? juce::Colour (0xff777777u) : theme.bg.interpolatedWith (rc, 0.25f + 0.75f * a));
    amountSlider.setColour (juce::Slider::thumbColourId, bypassed ? juce::Colour (0xff999999u) : rc);
    amountSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x1fffffffu));

    // A component's alpha covers its children, so the slider dims along with the card.
    setAlpha (bypassed ? 0.5f : 1.0f);
}

void EffectCard::paint (juce::Graphics& g)
{
    const auto theme = editor.getTheme();

    const auto& slot = proc.slots[(size_t) slotIndex];
    const int type = slot.type.load();
    if (type == 0)
        return;

    const auto& info = getFxTypeInfo (type);
    const int rarity = info.rarity;
    const auto rc = rarityColour (rarity);
    const float a = amountFraction();
    const bool bypassed = isBypassed();
    const bool locked = slot.locked.load();
    // The half-pixel offset puts the one-pixel outline on whole pixels; jmax keeps the size from
    // going negative while the card has no bounds.
    const float w = juce::jmax (0.0f, (float) getWidth() - 1.0f);
    const float h = juce::jmax (0.0f, (float) getHeight() - 1.0f);
    const juce::Rectangle<float> frame (0.5f, 0.5f, w, h);

    g.setColour (bypassed ? theme.panel : theme.panel.interpolatedWith (rc, 0.18f * a));
    g.fillRoundedRectangle (frame, kCornerSize);

    const bool soloed = proc.isSoloed (slotIndex);

    g.setColour (bypassed ? theme.outline : theme.bg.interpolatedWith (rc, 0.25f + 0.75f * a));
    // The two-pixel outline is inset by a full pixel, so the outer half of its thickness still
    // falls inside the card.
    if (soloed)
        g.drawRoundedRectangle ({ 1.0f, 1.0f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) }, kCornerSize, 2.0f);
    else
        g.drawRoundedRectangle (frame, kCornerSize, 1.0f);

    const float badgeWidth = kBadgeWidths[rarity];
    const juce::Rectangle<float> badge (10.0f, 10.0f, badgeWidth, 16.0f);

    if (bypassed)
        g.setColour (greyed (rc));
    else if (rarity == 3)
        g.setGradientFill (makeRainbowGradient (badge, [] (juce::Colour c) { return c; }));
    else
        g.setColour (rc);
    g.fillRoundedRectangle (badge, 8.0f);

    g.setColour (juce::Colour (0xff1a1a1au));
    g.setFont (makeFont (10.0f, true));
    g.drawText (kRarityLabels[rarity], badge, juce::Justification::centred, true);

    g.setColour (theme.text);
    g.setFont (makeFont (13.0f, true));
    g.drawFittedText (info.name, nameBox(), juce::Justification::centredLeft, 1, 0.7f);

    if (soloed)
    {
        g.setColour (rc);
        g.setFont (makeFont (10.0f, true));
        g.drawText ("SOLO", juce::Rectangle<float> (lockArea.getX() - kSoloWidth, 6.0f, kSoloWidth, 24.0f),
                    juce::Justification::centredRight, true);
    }

    drawLockIcon (g, lockArea.reduced (7.0f), locked ? rc : theme.textDim, locked);

    g.setColour (theme.textDim);
    g.setFont (makeFont (12.0f, false));
    g.drawText (percentText(), juce::Rectangle<float> ((float) getWidth() - 44.0f, 34.0f, 36.0f, 24.0f),
                juce::Justification::centredRight, true);
}

void EffectCard::mouseMove (const juce::MouseEvent& e)
{
    const bool overControl = lockArea.contains (e.position) || headerArea.contains (e.position);
    setMouseCursor (overControl ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void EffectCard::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    auto& slot = proc.slots[(size_t) slotIndex];

    if (lockArea.contains (p))
    {
        const bool was = slot.locked.load();
        slot.locked.exchange (! was);
    }
    else if (headerArea.contains (p) && ! e.mods.isAltDown())
    {
        proc.toggleParam (LurrenVimboProcessor::bypassParamId (slotIndex));
    }
    else if (headerArea.contains (p) && slot.type.load() != 0)
    {
        // Solo: this card becomes the only active filled slot, or, if it already was, every
        // filled slot comes back. Empty slots keep whatever bypass they have.
        const bool was = proc.isSoloed (slotIndex);

        // With slots 0, 1 and 3 filled, soloing card 1 writes 1, 0 and 1. The solo state is read
        // before the loop because these writes change it; the next Alt-click then writes 0 to all
        // three.
        for (int i = 0; i < 4; ++i)
            if (proc.slots[(size_t) i].type.load() != 0)
                proc.setParam (LurrenVimboProcessor::bypassParamId (i), (was || i == slotIndex) ? 0.0f : 1.0f);
    }

    repaint();
}
