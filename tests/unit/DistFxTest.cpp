// Distortion: the three curves, drive and makeup, the tone filter, and the per-channel state.

#include "FxTestSupport.h"
#include "effects/DistFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

// Settings for each curve: p1 below 0.4 soft, below 0.7 hard, from 0.7 asymmetric.
constexpr float softP1 = 0.2f, hardP1 = 0.5f, asymP1 = 0.9f;

// The last output sample after a constant input has run long enough for the tone filter to settle.
float settledOutput (float input, lv::FxParams params, double sampleRate = 44100.0)
{
    lv::DistFx fx;
    activate (fx, sampleRate, 512, 1, params);
    StereoSignal s (400, input);
    processInBlocks (fx, s, 1, 512);
    return s.left.back();
}

TEST (DistFx, ShapeSampleCurves)
{
    struct Case { int mode; float x; float expected; };
    const Case cases[] = {
        { 0, 0.0f, 0.0f }, { 0, 0.5f, 0.46211716f }, { 0, -2.0f, -0.96402758f }, { 0, 20.0f, 1.0f },
        { 1, -3.0f, -1.0f }, { 1, -1.0f, -1.0f }, { 1, -0.5f, -0.5f }, { 1, 0.7f, 0.7f },
        { 1, 1.0f, 1.0f }, { 1, 4.0f, 1.0f }, { 1, 0.0f, 0.0f },
        // The asymmetric curve: 1 - e^-x above zero, -0.8 (1 - e^0.6x) at and below it.
        { 2, 0.0f, 0.0f }, { 2, 1.0f, 0.63212056f }, { 2, -1.0f, -0.36095069f },
        { 2, 30.0f, 1.0f }, { 2, -60.0f, -0.8f },
        // Every curve number besides 0 and 1 selects it.
        { 3, 1.0f, 0.63212056f }, { -1, -1.0f, -0.36095069f }, { 99, 30.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (lv::shapeSample (c.mode, c.x), c.expected, 1.0e-6f) << "mode " << c.mode << " x " << c.x;

    // Slope 1 on the positive side of zero, 0.48 on the negative side.
    const float h = 1.0e-4f;
    EXPECT_NEAR (lv::shapeSample (2, h) / h, 1.0f, 1.0e-3f);
    EXPECT_NEAR (lv::shapeSample (2, -h) / -h, 0.48f, 1.0e-3f);
}

TEST (DistFx, AnInputOfPoint3LeavesShaperAndMakeupAtPoint3)
{
    for (float p0 : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        for (float p1 : { softP1, hardP1, asymP1 })
            for (double rate : { 44100.0, 96000.0 })
                EXPECT_NEAR (settledOutput (0.3f, { p0, p1, 0.5f }, rate), 0.3f, 2.0e-6f)
                    << "p0 " << p0 << " p1 " << p1 << " rate " << rate;
}

TEST (DistFx, DriveFromP0)
{
    // Below the clip point the hard curve is linear, so a small constant comes out as
    // input x drive x makeup, and the makeup of the hard curve is 0.3 at every drive.
    struct Case { float p0; float drive; };
    const Case cases[] = { { 0.0f, 3.981f }, { 0.5f, 11.22f }, { 1.0f, 31.62f } };

    for (const auto& c : cases)
        EXPECT_NEAR (settledOutput (0.01f, { c.p0, hardP1, 0.5f }) / (0.01f * 0.3f), c.drive, 0.01f) << "p0 " << c.p0;
}

TEST (DistFx, CurveChoiceAndMakeupSetTheSaturatedLevels)
{
    // A large input reaches the curve's limits, so it settles at makeup x limit. The figures
    // are those of the makeup rule: 0.3606 soft, 0.3 hard, 0.4304 asymmetric at p0 = 0,
    // with the asymmetric negative limit at 0.8 of that.
    struct Case { float p0; float p1; float positive; float negative; };
    const Case cases[] = {
        { 0.0f, 0.0f,    0.3606f, -0.3606f },
        { 0.0f, 0.3999f, 0.3606f, -0.3606f },
        { 0.0f, 0.4f,    0.3f,    -0.3f },       // exactly 0.4 is the hard clip
        { 0.0f, 0.6999f, 0.3f,    -0.3f },
        { 0.0f, 0.7f,    0.4304f, -0.34429f },   // exactly 0.7 is the asymmetric curve
        { 0.0f, 1.0f,    0.4304f, -0.34429f },
        { 1.0f, softP1,  0.3f,    -0.3f },
        { 1.0f, asymP1,  0.30002f, -0.24002f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p0 " << c.p0 << " p1 " << c.p1);
        EXPECT_NEAR (settledOutput (40.0f, { c.p0, c.p1, 0.5f }), c.positive, 1.0e-4f);
        EXPECT_NEAR (settledOutput (-40.0f, { c.p0, c.p1, 0.5f }), c.negative, 1.0e-4f);
    }
}

TEST (DistFx, HardClipPassesNoMoreThanPoint3)
{
    juce::Random noise (7);
    for (float p0 : { 0.0f, 0.5f, 1.0f })
    {
        lv::DistFx fx;
        activate (fx, 44100.0, 512, 2, { p0, hardP1, 1.0f });
        StereoSignal s (4096);
        fillWhiteNoise (s, noise, 3.0f);
        processInBlocks (fx, s, 2, 512);
        EXPECT_LE (peakAbs (s.left), 0.3f) << "p0 " << p0;
        EXPECT_LE (peakAbs (s.right), 0.3f) << "p0 " << p0;
        EXPECT_GT (peakAbs (s.left), 0.29f) << "p0 " << p0;
    }
}

TEST (DistFx, ToneFilterCoversItsCoefficientOfTheRemainingStep)
{
    // A step into the hard clip makes the shaped signal jump from 0 to exactly 0.3.
    struct Case { double rate; float p2; float coef; };
    const Case cases[] = {
        { 44100.0, 0.0f, 0.4344f }, { 44100.0, 1.0f, 0.7226f },
        { 48000.0, 0.0f, 0.4076f }, { 48000.0, 1.0f, 0.6921f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << " p2 " << c.p2);
        lv::DistFx fx;
        activate (fx, c.rate, 512, 2, { 0.0f, hardP1, c.p2 });

        StereoSignal whole (300, 1.0f);
        processInBlocks (fx, whole, 2, 512);

        EXPECT_NEAR (whole.left[0] / 0.3f, c.coef, 1.0e-4f);
        for (size_t i = 0; i + 1 < 5; ++i)
            EXPECT_NEAR ((0.3f - whole.left[i + 1]) / (0.3f - whole.left[i]), 1.0f - c.coef, 1.0e-3f) << "sample " << i;
        EXPECT_NEAR (whole.left.back(), 0.3f, 1.0e-6f);

        // After a reset the same step comes out again, and odd block sizes change nothing.
        fx.reset();
        StereoSignal blocks (300, 1.0f);
        processInBlocks (fx, blocks, 2, 7);
        EXPECT_EQ (blocks.left, whole.left);
        EXPECT_EQ (blocks.right, whole.left);
    }
}

TEST (DistFx, ToneFollowsSettingsAtOnceWithoutClearingTheFilter)
{
    lv::DistFx fx;
    activate (fx, 44100.0, 512, 1, { 0.0f, hardP1, 0.0f });
    StereoSignal s (4, 1.0f);   // shaped: a constant 0.3
    auto run = [&] (int i) { float* ch[1] = { s.left.data() + i }; fx.process (ch, 1, 1); };

    run (0);
    run (1);

    // A new rate alone keeps both the filter state and the coefficient of the old rate.
    fx.prepare (48000.0, 512, 1);
    run (2);
    EXPECT_NEAR (s.left[2], s.left[1] + (0.3f - s.left[1]) * 0.4344f, 1.0e-5f);

    // New settings take the new rate and the new tone from the very next sample on.
    fx.setParams ({ 0.0f, hardP1, 1.0f });
    run (3);
    EXPECT_NEAR (s.left[3], s.left[2] + (0.3f - s.left[2]) * 0.6921f, 1.0e-5f);
}

TEST (DistFx, SilenceStaysSilentInEveryMode)
{
    for (float p0 : { 0.0f, 1.0f })
        for (float p1 : { softP1, hardP1, asymP1 })
        {
            lv::DistFx fx;
            activate (fx, 44100.0, 512, 2, { p0, p1, 0.5f });
            const auto s = processSilence (fx, 2, 1024, 512);
            EXPECT_EQ (peakAbs (s.left), 0.0f) << "p0 " << p0 << " p1 " << p1;
            EXPECT_EQ (peakAbs (s.right), 0.0f) << "p0 " << p0 << " p1 " << p1;
        }
}

TEST (DistFx, MonoUsesOnlyChannelZeroState)
{
    lv::DistFx fx;
    activate (fx, 44100.0, 512, 1, { 0.5f, asymP1, 0.5f });
    fx.lpState[1] = 0.125f;

    const auto run = runMonoOnNoise (fx, 1000, 256, 3);

    EXPECT_NE (fx.lpState[0], 0.0f);
    EXPECT_EQ (fx.lpState[1], 0.125f);
    EXPECT_EQ (run.out.right, run.in.right);
}

} // namespace
