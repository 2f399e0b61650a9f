/*
 * Checks the editor's effect cards against the processor state they show and change. Each test
 * gets a fresh processor and editor; lineUp writes the four slots and their bypasses and runs one
 * editor tick, after which the test reads bounds, colours or painted pixels, or hands a made-up
 * mouse event straight to a card and reads the processor back. Amounts and locks set after lineUp
 * are not followed by another tick, so those tests rely on direct reads or call refresh
 * themselves.
 */
#include "EditorTestSupport.h"
#include "EffectCard.h"
#include <gtest/gtest.h>
#include <array>

using lvtest::blankImage;
using lvtest::colourDistance;

namespace
{
// One type of each rarity: EQ (N), Tremolo (R), Flanger (SR), Ring Modulator (SSR).
constexpr int kTypeOfRarity[4] = { 1, 3, 8, 13 };

// The card is both the event's component and its originator, so pos is in the card's own
// coordinates. Position and mouse-down position are equal, as are the two times, which makes this
// a single click without a drag. The left button is held in the modifiers even when the event is
// passed to mouseMove.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> pos, bool alt)
{
    const auto time = juce::Time::getCurrentTime();
    const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | (alt ? juce::ModifierKeys::altModifier : 0));
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, time, pos, time, 1, false);
}

class EffectCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proc.lastPullRarity.store (0);
        lineUp ({ 0, 0, 0, 0 }, { 0, 0, 0, 0 });
    }

    // Types and bypasses (0 or 1) of the four slots, all unlocked, then one editor tick.
    void lineUp (std::array<int, 4> types, std::array<int, 4> bypasses)
    {
        // Amounts are left alone here, so a value from an earlier case survives into the next one
        // unless the test sets its own.
        for (int i = 0; i < 4; ++i)
        {
            proc.slots[(size_t) i].store (types[(size_t) i], { 0.5f, 0.5f, 0.5f });
            // Clears a lock left by the previous row of a table, so a test that wants a locked
            // slot has to set it after lineUp.
            proc.slots[(size_t) i].locked.store (false);
            proc.setParam (LurrenVimboProcessor::bypassParamId (i), (float) bypasses[(size_t) i]);
        }
        // Called by hand because no message loop runs the timer during a test.
        editor->timerCallback();
    }

    // Takes percent, 0 to 100, and does not tick the editor afterwards.
    void setAmount (int slot, float percent) { proc.setParam ("amt" + juce::String (slot), percent); }
    // Turns the float parameter back into the 0 or 1 that lineUp takes, so tables can use the same
    // arrays for before and after.
    int bypass (int slot) const { return proc.bypValues[(size_t) slot]->load() > 0.5f ? 1 : 0; }

    EffectCard& card (int slot) { return *editor->cards[(size_t) slot]; }

    // Calls the card's own paint, not paintEntireComponent, so neither the child slider nor the
    // component's alpha reaches the image. A bypassed card therefore shows its own colours here at
    // full strength, although its alpha is 0.5.
    juce::Image paint (int slot)
    {
        auto image = blankImage (200, 64);
        juce::Graphics g (image);
        card (slot).paint (g);
        return image;
    }

    LurrenVimboProcessor proc;
    // Declared after proc so that it is destroyed first; the editor is built on a reference to the
    // processor.
    std::unique_ptr<LurrenVimboEditor> editor = std::make_unique<LurrenVimboEditor> (proc);
};
} // namespace

// Child index is also the z-order. Requiring index + 1 to equal the next index means the four
// cards must be adjacent, with lockButton directly in front of the last one.
TEST_F (EffectCardTest, FilledSlotsStackFromTheTopInSlotOrder)
{
    // In slot order, behind the buttons.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (editor->getIndexOfChildComponent (&card (i)) + 1,
                   editor->getIndexOfChildComponent (i < 3 ? (juce::Component*) &card (i + 1) : &editor->lockButton));

    // Relies on SetUp having emptied all four slots.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (card (i).isVisible()) << i;

    lineUp ({ 0, 4, 0, 12 }, { 0, 0, 0, 0 });
    EXPECT_FALSE (card (0).isVisible());
    EXPECT_FALSE (card (2).isVisible());
    EXPECT_TRUE (card (1).isVisible());
    EXPECT_TRUE (card (3).isVisible());
    // Position counts filled slots, not slot numbers: slot 1 takes the first place at y 96 and
    // slot 3 the second at 96 + 64 + 8 = 168, with no hole for the empty slot 2.
    EXPECT_EQ (card (1).getBounds(), juce::Rectangle<int> (22, 96, 200, 64));
    EXPECT_EQ (card (3).getBounds(), juce::Rectangle<int> (22, 168, 200, 64));
}

TEST_F (EffectCardTest, LayoutAndSliderFollowTheAmount)
{
    lineUp ({ 4, 0, 0, 0 }, { 0, 0, 0, 0 });
    auto& c = card (0);
    EXPECT_EQ (c.amountSlider.getBounds(), juce::Rectangle<int> (4, 34, 150, 24));
    // The header ends at x 164 and the padlock starts at 166, which leaves a strip two pixels wide
    // belonging to neither; the click and cursor tests probe it at x 165.
    EXPECT_EQ (c.headerArea, juce::Rectangle<float> (0, 0, 164, 34));
    EXPECT_EQ (c.lockArea, juce::Rectangle<float> (166, 4, 28, 28));
    EXPECT_EQ (c.amountSlider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (c.amountSlider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (c.amountSlider.getMaximum(), 100.0);
    EXPECT_NEAR (c.amountSlider.getInterval(), 0.1, 1e-6);

    // No tick comes between this and the next check, so the slider has to follow the parameter by
    // itself.
    setAmount (0, 42.0f);
    EXPECT_NEAR (c.amountSlider.getValue(), 42.0, 1e-4);

    const float otherSlot = proc.amtValues[1]->load();
    // Synchronous notification runs the listeners before setValue returns, so the parameter can be
    // read on the next line. 61.3 lies on the slider's 0.1 grid and is not moved by snapping.
    c.amountSlider.setValue (61.3, juce::sendNotificationSync);
    EXPECT_NEAR (proc.amtValues[0]->load(), 61.3f, 1e-4f);
    EXPECT_EQ (proc.amtValues[1]->load(), otherSlot);
}

TEST_F (EffectCardTest, NameGivesWayToSolo)
{
    // The left edge moves right with rarity, from 36 to 44 and 52, while the right edge depends on
    // solo alone: 36 + 130 = 52 + 114 = 166 without it, 36 + 96 = 52 + 80 = 132 with it.
    const struct { int rarity; bool soloed; juce::Rectangle<int> box; } cases[] = {
        { 0, false, { 36, 6, 130, 24 } }, { 1, false, { 36, 6, 130, 24 } },
        { 2, false, { 44, 6, 122, 24 } }, { 3, false, { 52, 6, 114, 24 } },
        { 0, true, { 36, 6, 96, 24 } },   { 1, true, { 36, 6, 96, 24 } },
        { 2, true, { 44, 6, 88, 24 } },   { 3, true, { 52, 6, 80, 24 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rarity " + std::to_string (c.rarity) + (c.soloed ? " soloed" : ""));
        // A second filled slot, bypassed for the solo.
        lineUp ({ kTypeOfRarity[c.rarity], 2, 0, 0 }, { 0, c.soloed ? 1 : 0, 0, 0 });
        // Slots 2 and 3 are empty and not bypassed, yet slot 0 counts as soloed once slot 1 is
        // bypassed, so empty slots must not take part in the decision.
        EXPECT_EQ (proc.isSoloed (0), c.soloed);
        EXPECT_EQ (card (0).nameBox(), c.box);

        // "SOLO" is drawn in the rarity colour between the name and the padlock.
        const auto image = paint (0);
        const auto rc = rarityColour (c.rarity);
        int soloPixels = 0;
        // Scans the strip from x 132 to 165 that the shorter name box gives up.
        for (int y = 6; y < 30; ++y)
            for (int x = 132; x < 166; ++x)
                soloPixels += colourDistance (image.getPixelAt (x, y), rc) < 24 ? 1 : 0;
        // Works in both directions: without solo the strip may hold at most 10 pixels near the
        // rarity colour.
        EXPECT_EQ (soloPixels > 10, c.soloed) << soloPixels;
    }
}

TEST_F (EffectCardTest, PercentIsTheRoundedAmount)
{
    lineUp ({ 4, 0, 0, 0 }, { 0, 0, 0, 0 });
    // 35.6 tells rounding from truncation, which would give 35% for both of the first two rows. An
    // exact half is not pinned down.
    const struct { float amount; const char* text; } cases[] = {
        { 35.4f, "35%" }, { 35.6f, "36%" }, { 0.0f, "0%" }, { 100.0f, "100%" },
    };

    for (const auto& c : cases)
    {
        setAmount (0, c.amount);
        EXPECT_EQ (card (0).percentText(), c.text) << c.amount;
    }
}

TEST_F (EffectCardTest, RefreshTintsTheSliderAndHalvesABypassedCard)
{
    // The last pull has rarity 2 and the card's type 3 has rarity 1, so a tint taken from the pull
    // instead of the slot's type would not match rc.
    proc.lastPullRarity.store (2);
    const auto theme = editor->getTheme();
    const auto rc = rarityColour (1);
    auto& c = card (0);
    const auto colour = [&c] (int id) { return c.amountSlider.findColour (id); };

    // The track starts a quarter of the way from the background to the rarity colour at 0% and
    // reaches it at 100%. Bypass replaces both tints with fixed greys, whatever the amount.
    const struct { float amount; int bypass; float alpha; juce::Colour track, thumb; } cases[] = {
        { 0.0f, 0, 1.0f, theme.bg.interpolatedWith (rc, 0.25f), rc },
        { 100.0f, 0, 1.0f, rc, rc },
        { 60.0f, 1, 0.5f, juce::Colour (0xff777777u), juce::Colour (0xff999999u) },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (std::to_string (k.amount) + " bypass " + std::to_string (k.bypass));
        lineUp ({ 3, 0, 0, 0 }, { k.bypass, 0, 0, 0 });
        setAmount (0, k.amount);
        // The amount was set after lineUp's tick, so the card has to be refreshed again before its
        // colours are read.
        c.refresh();
        EXPECT_NEAR (c.getAlpha(), k.alpha, 1.0f / 255.0f); // kept as 8 bits
        EXPECT_EQ (colour (juce::Slider::trackColourId), k.track);
        EXPECT_EQ (colour (juce::Slider::thumbColourId), k.thumb);
        EXPECT_EQ (colour (juce::Slider::backgroundColourId), juce::Colour (0x1fffffffu));
    }

    // An empty slot leaves the card as the last filled refresh left it, and paints nothing.
    proc.slots[0].store (0, {});
    // Amount 0 without bypass would give alpha 1 and a rarity tint on a filled slot. Finding 0.5
    // and the grey of the last table row shows that refresh left the card alone.
    setAmount (0, 0.0f);
    proc.setParam ("byp0", 0.0f);
    c.refresh();
    EXPECT_NEAR (c.getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_EQ (colour (juce::Slider::trackColourId), juce::Colour (0xff777777u));

    const auto image = paint (0);
    // ASSERT stops at the first painted pixel instead of reporting up to 12800 of them.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F (EffectCardTest, BypassGreysTheBadgeAndDropsTheRainbow)
{
    // A plain badge colour, or 0 for the rainbow.
    const struct { int rarity; bool bypassed; juce::uint32 fill; } cases[] = {
        { 0, false, 0xffc9d1db }, { 0, true, 0xff999999 }, { 2, false, 0xffffc940 },
        { 2, true, 0xffb2b2b2 },  { 3, false, 0 },          { 3, true, 0xffb2b2b2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rarity " + std::to_string (c.rarity) + (c.bypassed ? " bypassed" : ""));
        lineUp ({ kTypeOfRarity[c.rarity], 0, 0, 0 }, { c.bypassed ? 1 : 0, 0, 0, 0 });
        setAmount (0, 50.0f);
        const auto image = paint (0);

        // Pixels near both ends of the badge, clear of its label.
        const juce::Rectangle<float> badge (10.0f, 10.0f, kBadgeWidths[c.rarity], 16.0f);
        const auto rainbow = makeRainbowGradient (badge, [] (juce::Colour k) { return k; });
        // Row 18 is the middle of the badge, which spans y 10 to 26. Sampling both ends tells a
        // gradient from a single fill.
        for (int x : { 13, (int) badge.getRight() - 3 })
        {
            // Converts the pixel's centre to a proportion of the badge width, measured from its
            // left edge at 10: x 13 gives 3.5 / width.
            const auto expected = c.fill != 0 ? juce::Colour (c.fill)
                                              : rainbow.getColourAtPosition ((x + 0.5 - 10.0) / badge.getWidth());
            EXPECT_LE (colourDistance (image.getPixelAt (x, 18), expected), 6) << "x " << x;
        }
    }
}

TEST_F (EffectCardTest, PadlockShowsTheSlotLock)
{
    proc.lastPullRarity.store (1);
    const auto theme = editor->getTheme();
    lineUp ({ 8, 0, 0, 0 }, { 0, 0, 0, 0 });
    const juce::Point<int> bodyCentre { 180, 21 }, bodyLeftEdge { 175, 21 };

    // Set directly, without a tick, so paint has to read the lock from the slot itself.
    proc.slots[0].locked.store (true);
    auto image = paint (0);
    EXPECT_LE (colourDistance (image.getPixelAt (bodyCentre.x, bodyCentre.y), rarityColour (2)), 2);

    proc.slots[0].locked.store (false);
    image = paint (0);
    // An open padlock is an outline: the centre of its body must differ from the dim text colour
    // while its left edge is close to it.
    EXPECT_GT (colourDistance (image.getPixelAt (bodyCentre.x, bodyCentre.y), theme.textDim), 40);
    EXPECT_LE (colourDistance (image.getPixelAt (bodyLeftEdge.x, bodyLeftEdge.y), theme.textDim), 40);
}

TEST_F (EffectCardTest, ClicksLockBypassAndSolo)
{
    const juce::Point<float> padlock { 180.0f, 18.0f }, header { 50.0f, 20.0f };
    const juce::Point<float> gap { 165.0f, 10.0f }, abovePadlock { 180.0f, 2.0f }, slider { 60.0f, 46.0f };

    // Slots 1 and 3 are empty throughout; their bypasses must never move.
    const struct
    {
        const char* name;
        std::array<int, 4> types, bypassBefore;
        bool lockedBefore;
        int cardSlot;
        juce::Point<float> at;
        bool alt;
        // Alt on card 0 turns bypasses 0 1 0 0 into 0 1 1 0, silencing the other filled slot; the
        // same click again restores 0 1 0 0. With a single filled slot, Alt just lifts that slot's
        // own bypass, and a plain click on a soloed card bypasses it without releasing the others.
        std::array<int, 4> bypassAfter;
        bool lockedAfter;
    } cases[] = {
        { "padlock locks", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 0, padlock, false, { 0, 1, 0, 0 }, true },
        { "padlock unlocks", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, true, 0, padlock, false, { 0, 1, 0, 0 }, false },
        { "padlock with Alt only locks", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 0, padlock, true, { 0, 1, 0, 0 }, true },
        { "header bypasses", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 2, header, false, { 0, 1, 1, 0 }, false },
        { "header un-bypasses", { 3, 0, 8, 0 }, { 0, 1, 1, 0 }, false, 2, header, false, { 0, 1, 0, 0 }, false },
        { "Alt solos", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 0, header, true, { 0, 1, 1, 0 }, false },
        { "Alt solos a bypassed card", { 3, 0, 8, 0 }, { 1, 1, 0, 0 }, false, 0, header, true, { 0, 1, 1, 0 }, false },
        { "Alt on the soloed card unsolos", { 3, 0, 8, 0 }, { 0, 1, 1, 0 }, false, 0, header, true, { 0, 1, 0, 0 }, false },
        { "Alt with one filled slot", { 3, 0, 0, 0 }, { 1, 1, 1, 0 }, false, 0, header, true, { 0, 1, 1, 0 }, false },
        { "Alt on an empty slot", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 1, header, true, { 0, 1, 0, 0 }, false },
        { "plain click on the soloed card", { 3, 0, 8, 0 }, { 0, 1, 1, 0 }, false, 0, header, false, { 1, 1, 1, 0 }, false },
        { "gap between header and padlock", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 0, gap, false, { 0, 1, 0, 0 }, false },
        { "gap with Alt", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 0, gap, true, { 0, 1, 0, 0 }, false },
        { "above the padlock", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, true, 0, abovePadlock, false, { 0, 1, 0, 0 }, true },
        { "below the header", { 3, 0, 8, 0 }, { 0, 1, 0, 0 }, false, 0, slider, false, { 0, 1, 0, 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lineUp (c.types, c.bypassBefore);
        auto& slot = proc.slots[(size_t) c.cardSlot];
        // Has to follow lineUp, which unlocks every slot.
        slot.locked.store (c.lockedBefore);
        card (c.cardSlot).setSize (200, 64); // an empty slot's card may never have been laid out

        // Calling the handler directly skips hit testing, so hidden cards of empty slots and the
        // point over the slider reach the card too.
        card (c.cardSlot).mouseDown (eventAt (card (c.cardSlot), c.at, c.alt));

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (bypass (i), c.bypassAfter[(size_t) i]) << "slot " << i;
        EXPECT_EQ (slot.locked.load(), c.lockedAfter);
        for (int i = 0; i < 4; ++i)
        {
            if (i != c.cardSlot)
            {
                EXPECT_FALSE (proc.slots[(size_t) i].locked.load()) << "slot " << i;
            }
        }
    }
}

TEST_F (EffectCardTest, HandCursorOnlyOverHeaderAndPadlock)
{
    lineUp ({ 3, 0, 0, 0 }, { 0, 0, 0, 0 });
    // Left and top edges belong to an area, right and bottom edges do not: 163.9 is still header
    // and 164 is not. The first row without a hand follows one with it, so the cursor must also be
    // switched back.
    const struct { juce::Point<float> at; bool hand; } cases[] = {
        { { 0.0f, 0.0f }, true },    { { 163.9f, 33.9f }, true }, { { 166.0f, 4.0f }, true },
        { { 193.9f, 31.9f }, true }, { { 164.0f, 10.0f }, false }, { { 165.0f, 10.0f }, false },
        { { 180.0f, 2.0f }, false }, { { 50.0f, 34.0f }, false }, { { 194.0f, 18.0f }, false },
    };

    for (const auto& c : cases)
    {
        card (0).mouseMove (eventAt (card (0), c.at, false));
        const auto expected = c.hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        EXPECT_TRUE (card (0).getMouseCursor() == expected) << c.at.x << "," << c.at.y;
    }
}
