/*
 * Stacks the cards of the filled slots, drives the pull animation and turns mouse input into
 * pulls, bypass and mix changes. A 33 ms timer does the recurring work. A click on the knob only
 * starts the clock; the processor's pull comes later, from the timer. A mix drag runs from
 * mouseDown to mouseUp, with mixNorm carrying the last position between events.
 */
#include "LurrenVimboEditor.h"
#include "EffectCard.h"

namespace
{
const juce::Point<float> kKnobCentre { 380.0f, 415.0f };
const juce::Point<float> kDialCentre { 380.0f, 222.0f };
constexpr float kKnobRadius = 37.0f;
constexpr float kCapsuleRadius = 75.0f;
constexpr float kDialRadius = 104.0f;

float distance (juce::Point<float> a, juce::Point<float> b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt (dx * dx + dy * dy);
}
} // namespace

LurrenVimboEditor::LurrenVimboEditor (LurrenVimboProcessor& p)
    : juce::AudioProcessorEditor (p), proc (p)
{
    // One card per slot for the editor's whole life; layoutCards shows the filled ones.
    for (size_t i = 0; i < cards.size(); ++i)
    {
        cards[i] = std::make_unique<EffectCard> (proc, (int) i, *this);
        addChildComponent (*cards[i]);
    }

    lockButton.isOn = [this] { return proc.globalLock.load(); };
    lockButton.setTooltip ("Lock");
    lockButton.onClick = [this]
    {
        const bool was = proc.globalLock.load();
        proc.globalLock.exchange (! was);
        repaint();
    };
    addAndMakeVisible (lockButton);

    saveButton.setTooltip ("Save");
    saveButton.onClick = [this] { showPresetMenu(); };
    addAndMakeVisible (saveButton);

    openedMs = nowMs();

    if (auto* mix = proc.apvts.getParameter ("mix"))
        mixNorm = mix->getValue();

    // setSize calls resized, which lays out the cards, so they must exist by now.
    setSize (760, 500);
    layoutCards();
    startTimer (33);
}

LurrenVimboEditor::~LurrenVimboEditor()
{
    stopTimer();
}

void LurrenVimboEditor::resized()
{
    lockButton.setBounds (690, 94, 48, 48);
    saveButton.setBounds (690, 152, 48, 48);
    layoutCards();
}

void LurrenVimboEditor::layoutCards()
{
    int y = 96;

    for (size_t i = 0; i < cards.size(); ++i)
    {
        const bool filled = proc.slots[i].type.load() != 0;

        if (filled)
        {
            // Filled cards close up: with only slots 0 and 2 filled they sit at y = 96 and 168,
            // with eight pixels between them.
            cards[i]->setBounds (22, y, 200, 64);
            y += 72;
        }

        cards[i]->setVisible (filled);
    }
}

void LurrenVimboEditor::timerCallback()
{
    updateSpectrum();

    if (pullStartMs >= 0.0)
    {
        const double elapsed = (nowMs() - pullStartMs) / 1000.0;
        pullElapsed = (float) elapsed;

        // A late tick still pulls: at 1.2 seconds this fires first, and only then does the check
        // below end the animation. pullFired keeps later ticks from pulling again.
        if (! pullFired && elapsed >= 0.45)
        {
            proc.pull();
            pullFired = true;
        }

        if (elapsed >= 1.0)
            pullStartMs = -1.0;
    }

    layoutCards();

    for (auto& card : cards)
        card->refresh();

    repaint();
}

void LurrenVimboEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (distance (p, kKnobCentre) <= kKnobRadius)
    {
        // Under the global lock the click is used up but starts nothing. A second click before the
        // pull has fired restarts the wait, so the two give one pull.
        if (! proc.globalLock.load())
        {
            pullStartMs = nowMs();
            pullFired = false;
            pullElapsed = 0.0f;
        }
        return;
    }

    const float fromDial = distance (p, kDialCentre);

    // The capsule lies inside the dial, so it is tested first; the rest, out to kDialRadius, is
    // the mix ring.
    if (fromDial <= kCapsuleRadius)
    {
        proc.toggleParam ("bypass");
        return;
    }

    if (fromDial <= kDialRadius)
    {
        if (auto* mix = proc.apvts.getParameter ("mix"))
        {
            draggingMix = true;
            // Read again because the wheel changes the parameter without updating mixNorm, which
            // setMixFromPoint compares against.
            mixNorm = mix->getValue();
            mix->beginChangeGesture();
            setMixFromPoint (p);
        }
    }
}

void LurrenVimboEditor::setMixFromPoint (juce::Point<float> p)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // These arguments put zero at 12 o'clock, growing clockwise: 3 o'clock ends up as 0.25, while
    // 9 o'clock gives -pi/2, which the wrap below turns into 0.75.
    float a = std::atan2 (p.x - kDialCentre.x, kDialCentre.y - p.y);
    if (a < 0.0f)
        a += twoPi;

    float v = a / twoPi;

    // Crossing 12 o'clock must not jump between full and empty.
    if (mixNorm > 0.75f && v < 0.25f)
        v = 1.0f;
    else if (mixNorm < 0.25f && v > 0.75f)
        v = 0.0f;

    // Storing the pinned value makes it hold: a drag from 0.95 past the top to 0.03 gives 1.0, and
    // going on clockwise it stays there until the pointer reaches 0.25.
    mixNorm = v;

    if (auto* mix = proc.apvts.getParameter ("mix"))
        mix->setValueNotifyingHost (v);
}

void LurrenVimboEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingMix)
        setMixFromPoint (e.position);
}

void LurrenVimboEditor::mouseUp (const juce::MouseEvent&)
{
    // Only a drag on the ring opened a gesture, so other releases must not end one.
    if (! draggingMix)
        return;

    if (auto* mix = proc.apvts.getParameter ("mix"))
        mix->endChangeGesture();

    draggingMix = false;
}

void LurrenVimboEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (distance (e.position, kDialCentre) > kDialRadius)
        return;

    if (auto* mix = proc.apvts.getParameter ("mix"))
    {
        mix->beginChangeGesture();
        // A deltaY of 0.5 moves the mix by 0.05, and the clamp stops it at either end instead of
        // wrapping.
        const float v = juce::jlimit (0.0f, 1.0f, mix->getValue() + wheel.deltaY * 0.1f);
        mix->setValueNotifyingHost (v);
        mix->endChangeGesture();
    }
}

void LurrenVimboEditor::mouseMove (const juce::MouseEvent& e)
{
    const bool overControl = distance (e.position, kKnobCentre) <= kKnobRadius
                          || distance (e.position, kDialCentre) <= kDialRadius;

    setMouseCursor (overControl ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}
