/*
 * Checks the pitch unit by streaming known signals through it and by reading or setting its ratio,
 * sweep phase and delay lines directly. processInBlocks works in place, so afterwards a
 * StereoSignal holds the output, and a test that needs the input twice copies it first. A constant
 * exposes the tap weights, a ramp the delay and a sine the resulting frequency. Fields are
 * overridden after the unit is activated, so that activation cannot undo them.
 */
#include "FxTestSupport.h"
#include "effects/PitchFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

constexpr double pi = 3.14159265358979323846;

// Frequency from the interpolated times of the upward zero crossings from sample `from` on.
double measureFrequency (const std::vector<float>& x, size_t from, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Straight line between the two samples: for -0.25 and 0.75 the quotient is -0.25 / -1
            // = 0.25, a quarter sample after i - 1. The condition above keeps the divisor below
            // zero.
            const double t = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // n crossings span n - 1 periods: three at 100, 200 and 300 give 2 * 44100 / 200 = 441 Hz at
    // 44100. Fewer than two leave no span to divide by.
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

TEST (PitchFx, IntervalFollowsP0InFifths)
{
    struct Case { float p0; float ratio; };
    // Each nextafter row is the largest float under a boundary, so 0.2 and 0.4 themselves must
    // belong to the interval that starts there. The ratios are 2^(n / 12) for n = 12, -12, 7, 5
    // and -5.
    const Case cases[] = {
        { -3.0f, 2.0f },                              // below the range: first interval
        { 0.0f, 2.0f },
        { std::nextafter (0.2f, 0.0f), 2.0f },
        { 0.2f, 0.5f },
        { std::nextafter (0.4f, 0.0f), 0.5f },
        { 0.4f, 1.4983071f },
        { 0.6f, 1.3348398f },
        { 0.8f, 0.74915355f },
        { 1.0f, 0.74915355f },                        // the top of the range stays at -5
        { 7.0f, 0.74915355f },
    };

    lv::PitchFx fx;
    fx.prepare (44100.0, 512, 2);
    for (const auto& c : cases)
    {
        fx.setParams ({ c.p0, 0.3f, 0.9f });
        EXPECT_FLOAT_EQ (fx.ratio, c.ratio) << "p0 " << c.p0;
    }
}

TEST (PitchFx, ChangingIntervalKeepsLineAndSweep)
{
    lv::PitchFx fx;
    activate (fx, 44100.0, 512, 2, { 0.0f, 0.5f, 0.5f });
    StereoSignal s (300, 0.5f);
    processInBlocks (fx, s, 2, 512);

    const float phaseBefore = fx.phase;
    const int posBefore = fx.lines[0].writePos;
    // Takes the ratio from 2 to 0.5 in mid-stream. Clearing the line or restarting the phase here
    // would interrupt the running sound.
    fx.setParams ({ 0.3f, 0.5f, 0.5f });
    EXPECT_EQ (fx.phase, phaseBefore);
    EXPECT_EQ (fx.lines[0].writePos, posBefore);
    EXPECT_EQ (fx.lines[0].buffer[10], 0.5f);
}

TEST (PitchFx, SineComesOutAtShiftedFrequency)
{
    struct Case { float p0; double rate; double expectedHz; };
    const Case cases[] = {
        { 0.1f, 44100.0, 880.0 },
        { 0.3f, 44100.0, 220.0 },
        { 0.5f, 44100.0, 440.0 * std::pow (2.0, 7.0 / 12.0) },
        { 0.7f, 44100.0, 440.0 * std::pow (2.0, 5.0 / 12.0) },
        { 0.9f, 44100.0, 440.0 * std::pow (2.0, -5.0 / 12.0) },
        { 0.1f, 48000.0, 880.0 },
        { 0.3f, 48000.0, 220.0 },
    };

    for (const auto& c : cases)
    {
        lv::PitchFx fx;
        activate (fx, c.rate, 512, 1, { c.p0, 0.5f, 0.5f });

        StereoSignal s ((int) c.rate);
        for (int i = 0; i < s.size(); ++i)
            s.left[(size_t) i] = (float) std::sin (2.0 * pi * 440.0 * i / c.rate);
        processInBlocks (fx, s, 1, 512);

        // Skip the first sweep, while the taps still read the silence from before the input.
        const auto settled = (size_t) (0.1 * c.rate);
        EXPECT_NEAR (measureFrequency (s.left, settled, c.rate), c.expectedHz, 0.5)
            << "p0 " << c.p0 << " at " << c.rate << " Hz";
    }
}

TEST (PitchFx, StartsSilentAndIsFullyFormedAfterOneWindow)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        for (float p0 : { 0.1f, 0.3f })
        {
            lv::PitchFx fx;
            activate (fx, rate, 512, 2, { p0, 0.5f, 0.5f });

            // Leave old material in the lines, then reset: none of it may come out again.
            juce::Random random (7);
            StereoSignal noise (4000);
            fillWhiteNoise (noise, random);
            processInBlocks (fx, noise, 2, 512);
            fx.reset();

            // With a constant input of 1 the output equals the sum of the tap weights, so its
            // distance from 1 is the weight error. 6000 samples outlast the longer window, 2400 at
            // 48000.
            StereoSignal dc (6000, 1.0f);
            processInBlocks (fx, dc, 2, 256);

            EXPECT_EQ (dc.left[0], 0.0f);
            EXPECT_EQ (dc.right[0], 0.0f);

            // Both taps lie within window + 2 samples, and the weights sum to one.
            const auto formed = (size_t) fx.window + 2;
            float worst = 0.0f;
            for (size_t i = formed; i < dc.left.size(); ++i)
                worst = std::max (worst, std::abs (dc.left[i] - 1.0f));
            EXPECT_LT (worst, 1.0e-6f) << "p0 " << p0 << " at " << rate;
        }
    }
}

TEST (PitchFx, SilenceAfterResetGivesSilence)
{
    lv::PitchFx fx;
    activate (fx, 44100.0, 512, 2, { 0.9f, 0.5f, 0.5f });
    const auto s = silenceAfterReset (fx, 2, 512, 3000, 12000, 3);
    EXPECT_EQ (peakAbs (s.left), 0.0f);
    EXPECT_EQ (peakAbs (s.right), 0.0f);
}

TEST (PitchFx, ResetSoundsLikeAFreshUnit)
{
    lv::PitchFx used, fresh;
    activate (used, 44100.0, 512, 2, { 0.1f, 0.5f, 0.5f });
    activate (fresh, 44100.0, 512, 2, { 0.1f, 0.5f, 0.5f });

    juce::Random random (21);
    runNoiseThenReset (used, 2, 3333, 512, random);

    StereoSignal a (6000);
    fillWhiteNoise (a, random);
    // Copied before processing, which overwrites a. Both units get identical input and must agree
    // exactly, so a leftover phase or sample in the used one shows.
    StereoSignal b = a;
    processInBlocks (used, a, 2, 512);
    processInBlocks (fresh, b, 2, 512);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// With the sweep held still, a ramp shows which tap sounds and at what delay.
TEST (PitchFx, TapWeightsAtPhaseZeroAndHalf)
{
    for (float heldPhase : { 0.0f, 0.5f })
    {
        lv::PitchFx fx;
        activate (fx, 44100.0, 512, 1, { 0.0f, 0.5f, 0.5f });
        // Set after activate, which derived 2 from p0; a later setParams would overwrite it. At
        // ratio 1 the read position keeps its distance from the write position.
        fx.ratio = 1.0f;
        fx.phase = heldPhase;

        StereoSignal s (3000);
        for (int i = 0; i < s.size(); ++i)
            s.left[(size_t) i] = (float) i;
        processInBlocks (fx, s, 1, 512);

        // Only the tap at window / 2 + 2 sounds, whichever of the two it is.
        const float delay = fx.window * 0.5f + 2.0f;
        // The delay is 2205 / 2 + 2 = 1104.5, so sample 2500 must give 2501 - 1104.5 = 1396.5. The
        // half shows that the tap interpolates between two ramp values.
        for (int i = 2500; i < 2510; ++i)
            EXPECT_FLOAT_EQ (s.left[(size_t) i], (float) (i + 1) - delay) << "phase " << heldPhase << " sample " << i;
    }
}

TEST (PitchFx, MonoUsesOnlyFirstLineAndMatchesStereoLeft)
{
    lv::PitchFx mono, stereo;
    activate (mono, 44100.0, 512, 1, { 0.5f, 0.5f, 0.5f });
    activate (stereo, 44100.0, 512, 2, { 0.5f, 0.5f, 0.5f });

    // Marks the second line after activation; a mono run that wrote to it or cleared it would
    // disturb the 0.25 or the 17.
    std::fill (mono.lines[1].buffer.begin(), mono.lines[1].buffer.end(), 0.25f);
    mono.lines[1].writePos = 17;

    juce::Random random (11);
    StereoSignal a (5000);
    fillWhiteNoise (a, random);
    StereoSignal b = a;
    processInBlocks (mono, a, 1, 500);
    processInBlocks (stereo, b, 2, 500);

    EXPECT_EQ (mono.lines[1].writePos, 17);
    EXPECT_TRUE (std::all_of (mono.lines[1].buffer.begin(), mono.lines[1].buffer.end(),
                              [] (float v) { return v == 0.25f; }));
    EXPECT_EQ (a.left, b.left);
    // Equal phases show that the sweep advances once per sample and not once per channel.
    EXPECT_EQ (mono.phase, stereo.phase);
}

TEST (PitchFx, LineAndWindowFollowSampleRate)
{
    struct Case { double rate; size_t size; float window; };
    // The line holds 0.2 s and the window 0.05 s: 44100 gives 8820 and 2205. At 20 Hz, 0.2 s would
    // be 4 samples, so a lower limit of 8 applies.
    const Case cases[] = { { 44100.0, 8820, 2205.0f }, { 48000.0, 9600, 2400.0f }, { 20.0, 8, 1.0f } };

    for (const auto& c : cases)
    {
        lv::PitchFx fx;
        fx.prepare (c.rate, 512, 2);
        EXPECT_EQ (fx.lines[0].buffer.size(), c.size);
        EXPECT_EQ (fx.lines[1].buffer.size(), c.size);
        EXPECT_EQ (fx.window, c.window);

        // Even the smallest line keeps every read inside it.
        fx.setParams ({ 0.3f, 0.5f, 0.5f });
        StereoSignal s (200, 1.0f);
        processInBlocks (fx, s, 2, 64);
        EXPECT_TRUE (allFinite (s.left));
    }
}

} // namespace
