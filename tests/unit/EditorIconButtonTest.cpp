/*
 * Renders the editor's icon buttons straight into blank images and compares single pixels with
 * theme colours. The fixture's paint helper calls paintButton with the hover and press flags as
 * arguments, so no mouse or window takes part. Everything else reaches a paint through the
 * processor: a test stores lastPullRarity to choose the palette and globalLock to set the lock,
 * and has to do so before it paints.
 */
#include "EditorTestSupport.h"
#include <gtest/gtest.h>

using lvtest::blankImage;
using lvtest::colourDistance;

namespace
{
class EditorIconButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { proc.globalLock.store (false); }

    juce::Image paint (IconButton& button, bool highlighted, bool down)
    {
        auto image = blankImage (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        button.paintButton (g, highlighted, down);
        return image;
    }

    LurrenVimboProcessor proc;
    // Declared after proc so that it is destroyed first. ed below refers to the object owned here,
    // and its dynamic_cast throws if createEditor returns another type.
    std::unique_ptr<juce::AudioProcessorEditor> editor { proc.createEditor() };
    LurrenVimboEditor& ed = dynamic_cast<LurrenVimboEditor&> (*editor);
};

// Flat points of a 48 by 48 button: inside the fill, clear of outline and icon.
const juce::Point<int> fillPoint { 5, 24 };
const juce::Point<int> innerOutline { 1, 24 }; // reached only by the 2 px outline
const juce::Point<int> lockBodyCentre { 24, 28 };
const juce::Point<int> lockBodyEdge { 16, 28 };
const juce::Point<int> diskLeftEdge { 15, 24 };
const juce::Point<int> diskMiddle { 24, 22 };
} // namespace

TEST_F (EditorIconButtonTest, FillFollowsHoverAndPress)
{
    proc.lastPullRarity.store (0);
    // Hover and press move the idle panel colour toward white: its red goes from 40 to 68 and then
    // to 111.
    const struct { const char* name; bool highlighted, down; juce::uint32 argb; } cases[] = {
        { "idle", false, false, 0xff28303b },
        { "hovered", true, false, 0xff444b54 },
        { "pressed", true, true, 0xff6f747b },
    };

    for (auto* button : { &ed.lockButton, &ed.saveButton })
        for (const auto& c : cases)
        {
            const auto image = paint (*button, c.highlighted, c.down);
            EXPECT_LE (colourDistance (image.getPixelAt (fillPoint.x, fillPoint.y), juce::Colour (c.argb)), 1)
                << button->getName() << " " << c.name;
        }
}

TEST_F (EditorIconButtonTest, LockButtonShowsTheGlobalLock)
{
    proc.lastPullRarity.store (1);
    const auto theme = ed.getTheme();

    for (bool locked : { false, true })
    {
        SCOPED_TRACE (locked ? "locked" : "unlocked");
        proc.globalLock.store (locked);
        const auto image = paint (ed.lockButton, false, false);
        const auto at = [&] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };

        EXPECT_EQ (at (fillPoint), theme.panel);
        // Comparing the result with locked checks both directions: the thick outline must reach
        // this point when locked and must not when unlocked.
        EXPECT_EQ (colourDistance (at (innerOutline), theme.panel) > 40, locked);

        if (locked)
        {
            EXPECT_LE (colourDistance (at (lockBodyCentre), theme.accent), 1);
        }
        else
        {
            // Unlocked, the lock's body is only outlined, so the panel shows through its centre
            // and the text colour is found at its edge.
            EXPECT_EQ (at (lockBodyCentre), theme.panel);
            EXPECT_LE (colourDistance (at (lockBodyEdge), theme.text), 1);
        }
    }
}

TEST_F (EditorIconButtonTest, SaveButtonNeverLooksActive)
{
    proc.lastPullRarity.store (1);
    const auto theme = ed.getTheme();

    for (bool locked : { false, true })
    {
        proc.globalLock.store (locked);
        const auto image = paint (ed.saveButton, false, false);
        const auto at = [&] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };

        EXPECT_EQ (at (innerOutline), theme.panel);
        EXPECT_LE (colourDistance (at (diskLeftEdge), theme.text), 1);
        EXPECT_EQ (at (diskMiddle), theme.panel);
        // A closed lock would fill this point with the accent colour, so the panel colour here
        // shows that the lock state leaves the disk alone.
        EXPECT_EQ (at (lockBodyCentre), theme.panel);
    }
}

TEST_F (EditorIconButtonTest, AnyKindButZeroIsTheDisk)
{
    const struct { int kind; const char* name; bool disk; } cases[] = { { 0, "lock", false }, { 1, "save", true }, { 2, "save", true } };

    for (const auto& c : cases)
    {
        IconButton button (c.kind, ed);
        // paint takes its image size from the button, and the probe points are laid out for 48 by
        // 48.
        button.setSize (48, 48);
        EXPECT_EQ (button.getName(), c.name);
        EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        const auto image = paint (button, false, false);
        const auto text = ed.getTheme().text;
        EXPECT_EQ (colourDistance (image.getPixelAt (diskLeftEdge.x, diskLeftEdge.y), text) <= 1, c.disk) << c.kind;
    }
}
