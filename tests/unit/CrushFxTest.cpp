// Bitcrusher: the amplitude grid from p0, the sample hold from p1 and its run across blocks.

#include "FxTestSupport.h"
#include "effects/CrushFx.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

// Every sample a different value that the finest grid (1/512) keeps as it is; the right
// channel carries the negated values.
StereoSignal onGridRamp (int numSamples)
{
    StereoSignal s (numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        s.left[(size_t) i] = (float) (i + 1) / 256.0f;
        s.right[(size_t) i] = -s.left[(size_t) i];
    }
    return s;
}

TEST (CrushFx, QuantisesToTheGridOfP0)
{
    struct Case { float p0; float x; float expected; };
    const Case cases[] = {
        { 0.0f, 0.3f, 0.25f },          // 8 steps: multiples of 0.125
        { 0.0f, 0.0625f, 0.125f },      // halves round away from zero
        { 0.0f, -0.0625f, -0.125f },
        { 0.0f, 0.05f, 0.0f },
        { 0.0f, 1.3f, 1.25f },          // no clamp beyond full scale
        { 0.5f, 0.3f, 0.296875f },      // 64 steps
        { 0.5f, -0.3f, -0.296875f },
        { 0.5f, 0.0078125f, 0.015625f },
        { 1.0f, 0.3f, 0.30078125f },    // 512 steps
        { 1.0f, 0.0009765625f, 0.001953125f },
    };

    for (const auto& c : cases)
    {
        lv::CrushFx fx;
        activate (fx, 44100.0, 512, 2, { c.p0, 0.0f, 0.5f });
        StereoSignal s (8, c.x);
        processInBlocks (fx, s, 2, 512);
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ (s.left[i], c.expected) << "p0 " << c.p0 << " x " << c.x;
            EXPECT_EQ (s.right[i], c.expected) << "p0 " << c.p0 << " x " << c.x;
        }
    }
}

TEST (CrushFx, HoldsEachRunsFirstSampleAcrossBlocks)
{
    struct Case { float p1; int hold; };
    const Case cases[] = {
        { 0.0f, 1 }, { 0.11f, 1 }, { 0.112f, 2 }, { 0.5f, 5 }, { 0.99f, 9 }, { 1.0f, 10 },
    };

    for (const auto& c : cases)
        for (int blockSize : { 1, 3, 7, 512 })
        {
            SCOPED_TRACE (testing::Message() << "p1 " << c.p1 << " block " << blockSize);
            lv::CrushFx fx;
            activate (fx, 44100.0, 512, 2, { 1.0f, c.p1, 0.5f });
            const StereoSignal in = onGridRamp (100);
            StereoSignal s = in;
            processInBlocks (fx, s, 2, blockSize);

            for (size_t i = 0; i < 100; ++i)
            {
                const size_t first = i - i % (size_t) c.hold;
                ASSERT_EQ (s.left[i], in.left[first]) << "sample " << i;
                ASSERT_EQ (s.right[i], in.right[first]) << "sample " << i;
            }
        }
}

TEST (CrushFx, SettingsChangesKeepTheRunningHold)
{
    lv::CrushFx fx;
    activate (fx, 44100.0, 512, 1, { 1.0f, 0.5f, 0.5f });   // hold 5
    const StereoSignal in = onGridRamp (12);
    StereoSignal s = in;
    auto run = [&] (int from, int n) { float* ch[1] = { s.left.data() + from }; fx.process (ch, 1, n); };

    // New settings with the same hold neither restart it nor requantise the held value.
    run (0, 2);
    fx.setParams ({ 0.0f, 0.5f, 0.5f });
    run (2, 3);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (s.left[i], in.left[0]) << "sample " << i;

    // A hold shortened below the running count ends after the next sample.
    fx.setParams ({ 1.0f, 1.0f, 0.5f });                  // hold 10
    run (5, 3);                                            // samples 5 to 7 hold sample 5
    fx.setParams ({ 1.0f, 0.0f, 0.5f });                  // hold 1
    run (8, 4);
    EXPECT_EQ (s.left[8], in.left[5]);
    EXPECT_EQ (s.left[9], in.left[9]);
    EXPECT_EQ (s.left[10], in.left[10]);

    // A reset starts a new hold at once.
    fx.setParams ({ 1.0f, 1.0f, 0.5f });
    StereoSignal t = in;
    float* ch[1] = { t.left.data() };
    fx.process (ch, 1, 3);
    fx.reset();
    float* rest[1] = { t.left.data() + 3 };
    fx.process (rest, 1, 2);
    EXPECT_EQ (t.left[3], in.left[3]);
    EXPECT_EQ (t.left[4], in.left[3]);
}

TEST (CrushFx, SilenceStaysSilent)
{
    for (float p0 : { 0.0f, 0.5f, 1.0f })
        for (float p1 : { 0.0f, 0.5f, 1.0f })
        {
            lv::CrushFx fx;
            activate (fx, 44100.0, 512, 2, { p0, p1, 0.5f });
            const auto s = processSilence (fx, 2, 600, 256);
            EXPECT_EQ (peakAbs (s.left), 0.0f) << "p0 " << p0 << " p1 " << p1;
            EXPECT_EQ (peakAbs (s.right), 0.0f) << "p0 " << p0 << " p1 " << p1;
        }
}

TEST (CrushFx, MonoUsesOnlyChannelZeroState)
{
    lv::CrushFx fx;
    activate (fx, 44100.0, 512, 1, { 0.5f, 0.5f, 0.5f });
    fx.held[1] = 0.375f;

    StereoSignal s = onGridRamp (23);
    const auto right = s.right;
    processInBlocks (fx, s, 1, 8);

    EXPECT_EQ (fx.held[0], s.left[20]);
    EXPECT_NE (fx.held[0], 0.0f);
    EXPECT_EQ (fx.held[1], 0.375f);
    EXPECT_EQ (s.right, right);
}

} // namespace
