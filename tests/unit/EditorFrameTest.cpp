/*
 * Drives the plugin editor by hand, with made-up mouse events and a clock the tests set, and
 * checks layout, hit areas, the mix dial, the global lock and the pull animation. Outcomes are
 * read from the processor's parameters and slots and from the editor's own fields. The fixture
 * builds a fresh processor and editor for each test. JUCE delivers timer callbacks through the
 * message loop, so animation time moves only when a test ticks it; the last test alone runs that
 * loop for real.
 */
#include "EditorTestSupport.h"
#include <gtest/gtest.h>
#include <thread>

using lvtest::ClockedEditor;
using lvtest::mouseAt;
using lvtest::paramValue;
using lvtest::polar;
using lvtest::setParamValue;

namespace juce
{
// JUCE's message-loop step (defined in juce_events, not in its headers); modal loops are off,
// so this is how a test lets real timers run.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const juce::Point<float> knob { 380.0f, 415.0f };
const juce::Point<float> dial { 380.0f, 222.0f };
constexpr float pi = juce::MathConstants<float>::pi;
// Rounding to a grid of 0.001 moves a value by at most half a step: 2/12 = 0.16667 is stored as
// 0.167, which is 0.00033 off.
constexpr float mixStep = 0.0005f; // the parameter keeps the 0.1 % grid

// Counts gestures on one parameter, to see which of them stay open.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    // Needed because some tests make a new counter on the same parameter in each pass of a loop; a
    // counter left registered would be called after its death.
    ~GestureCounter() override { param.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional picks one of the two counters as an lvalue, so the addition lands in that
    // member.
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }

    juce::AudioProcessorParameter& param;
    int begun = 0, ended = 0;
};

class EditorFrameTest : public ::testing::Test
{
protected:
    // Also called again inside a test to start a case afresh. The parameters are set before the
    // editor is built, since the editor takes its starting mixNorm from the mix parameter. The
    // clock starts at 1000 rather than 0, so a stored start time can't be confused with zero.
    void SetUp() override
    {
        proc.globalLock.store (false);
        setParamValue (proc, "bypass", 0.0f);
        setParamValue (proc, "mix", 1.0f);
        editor = std::make_unique<ClockedEditor> (proc);
        editor->now = 1000.0;
    }

    void press (juce::Point<float> p)
    {
        editor->mouseDown (mouseAt (*editor, p));
        editor->mouseUp (mouseAt (*editor, p));
    }

    // Takes milliseconds since the clock's starting value of 1000, not since the latest press. The
    // clock has to be set first, because the callback reads it.
    void tickAt (double msAfterStart)
    {
        editor->now = 1000.0 + msAfterStart;
        editor->timerCallback();
    }

    // Every pull stores every unlocked slot, so slot 0's change counter counts pulls.
    int pulls() const { return proc.slots[0].version.load() - versionAtStart; }

    // Declared before the editor so that it is destroyed after it, and before versionAtStart,
    // whose initialiser reads slot 0.
    LurrenVimboProcessor proc;
    std::unique_ptr<ClockedEditor> editor;
    int versionAtStart = proc.slots[0].version.load();
};
} // namespace

TEST_F (EditorFrameTest, FixedSizeWithButtonsInPlace)
{
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->lockButton.getBounds(), juce::Rectangle<int> (690, 94, 48, 48));
    EXPECT_EQ (editor->saveButton.getBounds(), juce::Rectangle<int> (690, 152, 48, 48));
    EXPECT_TRUE (editor->lockButton.isVisible());
    EXPECT_TRUE (editor->saveButton.isVisible());
    EXPECT_EQ (editor->lockButton.getTooltip(), "Lock");
    EXPECT_EQ (editor->saveButton.getTooltip(), "Save");
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);
    // A negative start time means that no pull animation is running.
    EXPECT_LT (editor->pullStartMs, 0.0);
}

TEST_F (EditorFrameTest, MixNormStartsFromTheParameter)
{
    // The fixture's editor was already built with mix at 1, so only one made after this change can
    // show the starting value.
    setParamValue (proc, "mix", 0.3f);
    ClockedEditor second (proc);
    EXPECT_FLOAT_EQ (second.mixNorm, 0.3f);
}

// The points lie level with the centre of the knob or dial, so the distance is just the difference
// in x: 417 - 380 = 37 still hits the knob, 37.5 misses.
TEST_F (EditorFrameTest, PressDistancesPickKnobCapsuleRingOrNothing)
{
    enum Effect { startsPull, togglesBypass, startsDrag, nothing };
    const struct { const char* name; juce::Point<float> at; Effect effect; } cases[] = {
        { "knob at 37", { 417.0f, 415.0f }, startsPull },
        { "knob at 37.5", { 417.5f, 415.0f }, nothing },
        { "capsule centre", dial, togglesBypass },
        { "capsule at 75", { 455.0f, 222.0f }, togglesBypass },
        { "ring at 75.5", { 455.5f, 222.0f }, startsDrag },
        { "ring at 104", { 484.0f, 222.0f }, startsDrag },
        { "outside at 104.5", { 484.5f, 222.0f }, nothing },
        { "empty corner", { 600.0f, 450.0f }, nothing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Undoes the bypass or mix change of the previous case. The counter is made afterwards, so
        // nothing done here is counted.
        SetUp();
        GestureCounter mixGestures (*proc.apvts.getParameter ("mix"));

        editor->mouseDown (mouseAt (*editor, c.at));

        // Comparing two booleans checks both directions: the effect happens in its own cases and
        // stays away in the others.
        EXPECT_EQ (editor->pullStartMs >= 0.0, c.effect == startsPull);
        EXPECT_EQ (paramValue (proc, "bypass") > 0.5f, c.effect == togglesBypass);
        EXPECT_EQ (editor->draggingMix, c.effect == startsDrag);
        EXPECT_EQ (mixGestures.begun, c.effect == startsDrag ? 1 : 0);

        // All presses at 3 o'clock on the ring give a quarter.
        EXPECT_FLOAT_EQ (paramValue (proc, "mix"), c.effect == startsDrag ? 0.25f : 1.0f);

        editor->mouseUp (mouseAt (*editor, c.at));
        EXPECT_FALSE (editor->draggingMix);
        EXPECT_EQ (mixGestures.ended, mixGestures.begun);
    }
}

TEST_F (EditorFrameTest, CapsulePressTogglesBypassBothWays)
{
    press (dial);
    EXPECT_EQ (paramValue (proc, "bypass"), 1.0f);
    press (dial);
    EXPECT_EQ (paramValue (proc, "bypass"), 0.0f);
}

TEST_F (EditorFrameTest, RingPressDoesNotWrapAcrossTwelveOClock)
{
    // At 0.9, 2 o'clock would mean 2/12 = 0.167, a jump from the last quarter into the first, so
    // the mix stops at full instead. 10 o'clock from 0.1 is the mirror case and stops at 0. From
    // 0.5 both hours are taken as they are.
    const struct { float mixBefore; float clockHour; float expected; } cases[] = {
        { 0.9f, 2.0f, 1.0f },
        { 0.1f, 10.0f, 0.0f },
        { 0.5f, 6.0f, 0.5f },
        { 0.9f, 6.0f, 0.5f },
        { 0.1f, 2.0f, 2.0f / 12.0f },
        { 0.5f, 10.0f, 10.0f / 12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mix " + std::to_string (c.mixBefore) + " at " + std::to_string (c.clockHour) + " o'clock");
        // In the second row mixNorm is still 1.0 from the first. The expected 0 comes out only if
        // the press starts from the parameter's 0.1.
        setParamValue (proc, "mix", c.mixBefore);
        press (polar (dial, 90.0f, c.clockHour / 12.0f * 2.0f * pi));
        EXPECT_NEAR (paramValue (proc, "mix"), c.expected, mixStep);
        // mixNorm keeps the exact angle, off the parameter's grid, hence the tighter tolerance.
        EXPECT_NEAR (editor->mixNorm, c.expected, 1e-5f);
    }
}

TEST_F (EditorFrameTest, DragAcrossTwelveHoldsFullUntilThreeOClock)
{
    GestureCounter mixGestures (*proc.apvts.getParameter ("mix"));
    setParamValue (proc, "mix", 0.5f);

    editor->mouseDown (mouseAt (*editor, polar (dial, 90.0f, 11.0f / 12.0f * 2.0f * pi)));
    EXPECT_NEAR (paramValue (proc, "mix"), 11.0f / 12.0f, mixStep);

    // Each step depends on the one before. At 2.9 the angle gives 0.242, still in the first
    // quarter, so full is held; at 3.0 it gives exactly 0.25, which is taken.
    const struct { float hour; float expected; } path[] = {
        { 11.9f, 11.9f / 12.0f }, { 0.2f, 1.0f }, { 1.5f, 1.0f }, { 2.9f, 1.0f }, { 3.0f, 0.25f }, { 4.0f, 4.0f / 12.0f },
    };

    for (const auto& step : path)
    {
        // Only the angle counts, also far outside the ring.
        editor->mouseDrag (mouseAt (*editor, polar (dial, 300.0f, step.hour / 12.0f * 2.0f * pi)));
        EXPECT_NEAR (paramValue (proc, "mix"), step.expected, mixStep) << "at " << step.hour << " o'clock";
    }

    // The whole drag is one gesture, held open until the release, even when that comes off the
    // ring.
    EXPECT_EQ (mixGestures.begun, 1);
    EXPECT_EQ (mixGestures.ended, 0);
    editor->mouseUp (mouseAt (*editor, dial));
    EXPECT_EQ (mixGestures.ended, 1);

    // Without a press on the ring a drag does nothing.
    editor->mouseDrag (mouseAt (*editor, polar (dial, 90.0f, pi)));
    EXPECT_NEAR (paramValue (proc, "mix"), 4.0f / 12.0f, mixStep);
}

TEST_F (EditorFrameTest, WheelStepsTheMixOnlyOverTheDial)
{
    // The mix moves by a tenth of deltaY: 0.25 adds 0.025. The edge is the ring's outer one, here
    // measured downwards: 326 - 222 = 104 counts, 104.5 does not.
    const struct { const char* name; float before; float deltaY; juce::Point<float> at; float expected; } cases[] = {
        { "over the capsule", 0.5f, 0.25f, dial, 0.525f },
        { "over the ring", 0.5f, -0.5f, { 480.0f, 222.0f }, 0.45f },
        { "at 104", 0.5f, 1.0f, { 380.0f, 326.0f }, 0.6f },
        { "clamped at the top", 0.95f, 1.0f, dial, 1.0f },
        { "clamped at the bottom", 0.05f, -1.0f, dial, 0.0f },
        { "outside the dial", 0.5f, 1.0f, { 380.0f, 326.5f }, 0.5f },
        { "over the knob", 0.5f, 1.0f, knob, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setParamValue (proc, "mix", c.before);
        // A marker value unlike any expected mix, to show that the wheel writes the parameter and
        // leaves mixNorm alone.
        editor->mixNorm = 0.123f;
        GestureCounter mixGestures (*proc.apvts.getParameter ("mix"));

        juce::MouseWheelDetails wheel {};
        wheel.deltaX = 3.0f; // ignored
        wheel.deltaY = c.deltaY;
        editor->mouseWheelMove (mouseAt (*editor, c.at), wheel);

        EXPECT_NEAR (paramValue (proc, "mix"), c.expected, 1e-3f);
        EXPECT_FLOAT_EQ (editor->mixNorm, 0.123f);
        // Only the balance is checked, as the rows outside the dial need not open a gesture at
        // all.
        EXPECT_EQ (mixGestures.begun, mixGestures.ended);
    }
}

TEST_F (EditorFrameTest, HandCursorOverKnobAndDial)
{
    const struct { juce::Point<float> at; bool hand; } cases[] = {
        { knob, true }, { { 417.0f, 415.0f }, true }, { { 418.0f, 415.0f }, false },
        { dial, true }, { { 484.0f, 222.0f }, true }, { { 485.0f, 222.0f }, false }, { { 10.0f, 10.0f }, false },
    };

    proc.globalLock.store (true); // the hand shows over the knob under the lock too

    for (const auto& c : cases)
    {
        editor->mouseMove (mouseAt (*editor, c.at));
        const auto expected = c.hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        EXPECT_TRUE (editor->getMouseCursor() == juce::MouseCursor (expected)) << c.at.toString();
    }
}

TEST_F (EditorFrameTest, LockButtonFlipsTheGlobalLock)
{
    editor->lockButton.onClick();
    EXPECT_TRUE (proc.globalLock.load());
    EXPECT_TRUE (editor->lockButton.isOn());

    editor->lockButton.onClick();
    EXPECT_FALSE (proc.globalLock.load());
    EXPECT_FALSE (editor->lockButton.isOn());
    // No call here, unlike on lockButton: the member itself has to be empty or false.
    EXPECT_FALSE (editor->saveButton.isOn);
}

TEST_F (EditorFrameTest, KnobPressUnderTheLockDoesNothing)
{
    proc.globalLock.store (true);
    // Values that a started pull would overwrite with 0 and false, so a press that gets past the
    // lock shows.
    editor->pullElapsed = 0.3f;
    editor->pullFired = true;

    press (knob);

    EXPECT_LT (editor->pullStartMs, 0.0);
    EXPECT_FLOAT_EQ (editor->pullElapsed, 0.3f);
    EXPECT_TRUE (editor->pullFired);

    tickAt (2000.0);
    EXPECT_EQ (pulls(), 0);
}

TEST_F (EditorFrameTest, PullFiresOnTheFirstTickAtOrAfterFortyFiveHundredths)
{
    press (knob);
    EXPECT_DOUBLE_EQ (editor->pullStartMs, 1000.0);
    EXPECT_FALSE (editor->pullFired);

    tickAt (33.0);
    EXPECT_FLOAT_EQ (editor->pullElapsed, 0.033f);
    tickAt (449.0);
    EXPECT_EQ (pulls(), 0);
    EXPECT_FALSE (editor->pullFired);

    tickAt (450.0);
    EXPECT_EQ (pulls(), 1);
    EXPECT_TRUE (editor->pullFired);

    // The threshold is still passed on this tick, but pullFired keeps the pull from repeating.
    tickAt (999.0);
    EXPECT_EQ (pulls(), 1);
    EXPECT_GE (editor->pullStartMs, 0.0);

    tickAt (1000.0);
    EXPECT_LT (editor->pullStartMs, 0.0);
    EXPECT_FLOAT_EQ (editor->pullElapsed, 1.0f);

    tickAt (1500.0);
    EXPECT_EQ (pulls(), 1);
    EXPECT_FLOAT_EQ (editor->pullElapsed, 1.0f); // idle keeps the last values
}

TEST_F (EditorFrameTest, SecondPressRestartsAndPullsAgain)
{
    press (knob);
    tickAt (462.0);
    EXPECT_EQ (pulls(), 1);

    // 0.7 s into the first animation, which has pulled but not ended.
    editor->now = 1700.0;
    press (knob);
    EXPECT_FALSE (editor->pullFired);
    EXPECT_EQ (editor->pullElapsed, 0.0f);

    // tickAt counts from 1000, so this is 440 ms after the second press. Measured from the first
    // press it would be 1.14 s, past the end.
    tickAt (700.0 + 440.0);
    EXPECT_EQ (pulls(), 1);
    tickAt (700.0 + 450.0);
    EXPECT_EQ (pulls(), 2);
    tickAt (700.0 + 1000.0);
    EXPECT_LT (editor->pullStartMs, 0.0);
    EXPECT_EQ (pulls(), 2);
}

// At 1.2 s both the 0.45 s and the 1 s marks have gone by, so one tick must pull before it ends
// the animation.
TEST_F (EditorFrameTest, LateTickPullsAndEndsInOneGo)
{
    press (knob);
    tickAt (1200.0);
    EXPECT_EQ (pulls(), 1);
    EXPECT_LT (editor->pullStartMs, 0.0);
}

TEST_F (EditorFrameTest, LockSetDuringTheAnimationLetsItRunWithoutEffect)
{
    press (knob);
    tickAt (200.0);
    // Set after the press was accepted, so the lock has to be looked at again when the pull falls
    // due.
    proc.globalLock.store (true);
    tickAt (500.0);
    EXPECT_TRUE (editor->pullFired);
    EXPECT_EQ (pulls(), 0);
    tickAt (1000.0);
    EXPECT_LT (editor->pullStartMs, 0.0);
}

TEST_F (EditorFrameTest, ClosingBeforeThePullStopsIt)
{
    // The real timer is driven here: the clock already stands past 0.45 s, so any tick that
    // still reaches an editor would pull.
    auto runPendingTimers = []
    {
        // 200 ms of real time leaves room for several ticks of the 33 ms timer.
        const auto end = juce::Time::getMillisecondCounter() + 200;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    press (knob);
    tickAt (300.0);
    // Moves the clock without a tick, leaving the pull to the real timer. This half is the
    // control: without it, the closed editor's silence could just mean that no timer ever ran.
    editor->now = 1000.0 + 600.0;
    runPendingTimers();
    EXPECT_EQ (pulls(), 1) << "an open editor's timer pulls";

    editor->now = 1000.0;
    press (knob);
    tickAt (300.0);
    editor->now = 1000.0 + 600.0;
    // Destroyed with a pull due and not yet fired, the same situation in which the open editor
    // pulled.
    editor.reset();
    runPendingTimers();
    EXPECT_EQ (pulls(), 1) << "a closed editor must not pull";
}
