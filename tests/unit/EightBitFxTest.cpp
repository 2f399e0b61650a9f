// 8-bit: the rate-independent refresh of the held value, the saturation blend and its grid,
// the smoothing low-pass, and the per-channel state.

#include "FxTestSupport.h"
#include "effects/EightBitFx.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
using namespace lvtest;

// The samples at which the held value refreshes, found one by one: a fresh unit hears a single
// impulse at sample n, and only a refresh at n lets anything through. Settings may change
// (p1 to p1After) before sample changeAt.
std::vector<int> measuredRefreshes (double rate, float p1, int numSamples, int blockSize,
                                    int changeAt = -1, float p1After = 0.0f)
{
    std::vector<int> found;
    for (int n = 0; n < numSamples; ++n)
    {
        lv::EightBitFx fx;
        activate (fx, rate, 512, 1, { 0.5f, p1, 0.5f });
        StereoSignal s (numSamples);
        s.left[(size_t) n] = 0.5f;

        for (int start = 0; start < numSamples;)
        {
            if (start == changeAt)
                fx.setParams ({ 0.5f, p1After, 0.5f });
            int end = std::min (start + blockSize, numSamples);
            if (start < changeAt && changeAt < end)
                end = changeAt;
            float* ch[1] = { s.left.data() + start };
            fx.process (ch, 1, end - start);
            start = end;
        }

        if (peakAbs (s.left) > 0.0f)
            found.push_back (n);
    }
    return found;
}

std::vector<int> everyNth (int step, int below)
{
    std::vector<int> v;
    for (int i = 0; i < below; i += step)
        v.push_back (i);
    return v;
}

TEST (EightBitFx, RefreshesAtEightToSixteenKilohertzWhateverTheRate)
{
    struct Case { double rate; float p1; int numSamples; std::vector<int> expected; };
    const Case cases[] = {
        { 48000.0, 0.0f, 40, everyNth (6, 40) },
        { 48000.0, 1.0f, 40, everyNth (3, 40) },
        { 96000.0, 0.0f, 40, everyNth (12, 40) },
        // A period of 5.5125 keeps its remainder: steps of 6, 6, 5, 6, 5 ...
        { 44100.0, 0.0f, 24, { 0, 6, 12, 17, 23 } },
        { 44100.0, 1.0f, 20, { 0, 3, 6, 9, 12, 14, 17 } },   // period 2.75625
    };

    for (const auto& c : cases)
        for (int blockSize : { 1, 4, 512 })
            EXPECT_EQ (measuredRefreshes (c.rate, c.p1, c.numSamples, blockSize), c.expected)
                << "rate " << c.rate << " p1 " << c.p1 << " block " << blockSize;
}

TEST (EightBitFx, NewSettingsKeepTheRunningCountdown)
{
    // At 48 kHz the countdown stands at 3 after three samples; the faster rate set then starts
    // with the refresh due at sample 6, not with a new one at once.
    const std::vector<int> expected = { 0, 6, 9, 12, 15 };
    EXPECT_EQ (measuredRefreshes (48000.0, 0.0f, 18, 512, 3, 1.0f), expected);
}

TEST (EightBitFx, ConstantInputSettlesAtItsQuantisedBlend)
{
    // held = round(((s - x) blend + x) levels) / levels, s = tanh(x drive) / tanh(drive) / 2.
    struct Case { float p0; float p2; float x; float expected; };
    const Case cases[] = {
        { 0.5f, 0.0f, 0.3f, 0.375f },       // 16 steps, blend 0.6, drive 6: 0.4040 on the grid
        { 0.5f, 0.0f, -0.3f, -0.375f },
        { 0.0f, 0.5f, 0.1f, 0.375f },       // 8 steps, blend 0.8, drive 10: 0.3246
        { 1.0f, 1.0f, 0.05f, 0.3125f },     // 32 steps, saturation alone: 0.3022
        { 1.0f, 0.0f, 2.0f, 1.09375f },     // beyond full scale, unclamped: 1.1000
        { 0.5f, 1.0f, 1.0f, 0.5f },
        // A drive of 0 would divide 0 by 0; the saturation takes its limit x / 2, which the
        // slightly larger drive next to it also gives: (0.25 - 0.5) 0.3 + 0.5 = 0.425.
        { 0.5f, -0.75f, 0.5f, 0.4375f },
        { 0.5f, -0.7499f, 0.5f, 0.4375f },
    };

    for (const auto& c : cases)
    {
        lv::EightBitFx fx;
        activate (fx, 48000.0, 512, 2, { c.p0, 0.5f, c.p2 });
        StereoSignal s (300, c.x);
        processInBlocks (fx, s, 2, 512);
        EXPECT_NEAR (s.left.back(), c.expected, 1.0e-6f) << "p0 " << c.p0 << " p2 " << c.p2 << " x " << c.x;
        EXPECT_NEAR (s.right.back(), c.expected, 1.0e-6f) << "p0 " << c.p0 << " p2 " << c.p2 << " x " << c.x;
        EXPECT_TRUE (allFinite (s.left));
    }
}

TEST (EightBitFx, SmoothingLowPassAtSevenKilohertz)
{
    // A constant 0.3 at 16 steps holds 0.375 from the first sample on; the low-pass then covers
    // its coefficient of the remaining distance every sample.
    struct Case { double rate; float coef; };
    const Case cases[] = { { 44100.0, 0.6311f }, { 48000.0, 0.6000f }, { 96000.0, 0.3675f } };

    for (const auto& c : cases)
    {
        lv::EightBitFx fx;
        activate (fx, c.rate, 512, 1, { 0.5f, 0.0f, 0.0f });
        StereoSignal s (8, 0.3f);
        processInBlocks (fx, s, 1, 512);
        EXPECT_NEAR (s.left[0] / 0.375f, c.coef, 1.0e-4f) << "rate " << c.rate;
        for (size_t i = 0; i + 1 < 5; ++i)
            EXPECT_NEAR ((0.375f - s.left[i + 1]) / (0.375f - s.left[i]), 1.0f - c.coef, 1.0e-3f) << "rate " << c.rate;
    }
}

TEST (EightBitFx, FullSaturationHoldsAtMostHalfOnTheGrid)
{
    juce::Random noise (11);
    struct Case { float p0; float levels; };
    const Case cases[] = { { 0.0f, 8.0f }, { 0.5f, 16.0f }, { 1.0f, 32.0f } };

    for (const auto& c : cases)
    {
        lv::EightBitFx fx;
        activate (fx, 44100.0, 512, 1, { c.p0, 0.5f, 1.0f });
        StereoSignal s (3000);
        fillWhiteNoise (s, noise, 4.0f);

        float maxHeld = 0.0f;
        for (int i = 0; i < s.size(); ++i)
        {
            float* ch[1] = { s.left.data() + i };
            fx.process (ch, 1, 1);
            const float steps = fx.held[0] * c.levels;
            ASSERT_EQ (steps, std::round (steps)) << "p0 " << c.p0 << " sample " << i;
            maxHeld = std::max (maxHeld, std::abs (fx.held[0]));
        }

        EXPECT_EQ (maxHeld, 0.5f) << "p0 " << c.p0;
        EXPECT_LE (peakAbs (s.left), 0.5f) << "p0 " << c.p0;
    }
}

TEST (EightBitFx, SilenceStaysSilent)
{
    for (float p0 : { 0.0f, 1.0f })
        for (float p1 : { 0.0f, 1.0f })
            for (float p2 : { 0.0f, 1.0f, -0.75f })
            {
                lv::EightBitFx fx;
                activate (fx, 44100.0, 512, 2, { p0, p1, p2 });
                const auto s = processSilence (fx, 2, 600, 256);
                EXPECT_EQ (peakAbs (s.left), 0.0f) << "p0 " << p0 << " p1 " << p1 << " p2 " << p2;
                EXPECT_EQ (peakAbs (s.right), 0.0f) << "p0 " << p0 << " p1 " << p1 << " p2 " << p2;
            }
}

TEST (EightBitFx, MonoUsesOnlyChannelZeroState)
{
    lv::EightBitFx fx;
    activate (fx, 44100.0, 512, 1, { 0.5f, 0.5f, 0.5f });
    fx.held[1] = 0.25f;
    fx.lpState[1] = -0.125f;

    const auto run = runMonoOnNoise (fx, 1000, 128, 5);

    EXPECT_NE (fx.lpState[0], 0.0f);
    EXPECT_EQ (fx.held[1], 0.25f);
    EXPECT_EQ (fx.lpState[1], -0.125f);
    EXPECT_EQ (run.out.right, run.in.right);
}

} // namespace
