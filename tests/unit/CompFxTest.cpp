// The compressor unit: its makeup gain, what it does below and above the threshold, and how p2
// sets both time constants.

#include "FxTestSupport.h"
#include "effects/CompFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;

TEST (CompFx, BelowThresholdOnlyTheMakeupGainApplies)
{
    // -60 dBFS stays under every threshold (-30 dB at the lowest), so the output is the input
    // times the makeup gain, in both channels.
    struct Case { float p0, p1, gain; };
    const Case cases[] = {
        { 0.0f, 0.0f, 2.37137f }, { 0.0f, 0.5f, 3.65174f }, { 0.0f, 1.0f, 4.21697f },
        { 0.5f, 0.0f, 1.83021f }, { 0.5f, 0.5f, 2.47600f }, { 0.5f, 1.0f, 2.73842f },
        { 1.0f, 0.0f, 1.41254f }, { 1.0f, 0.5f, 1.67880f }, { 1.0f, 1.0f, 1.77828f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p0 " << c.p0 << " p1 " << c.p1);
        lv::CompFx fx;
        activate (fx, rate, 512, 2, { c.p0, c.p1, 0.5f });
        EXPECT_NEAR (fx.makeupGain, c.gain, 2e-5f);

        StereoSignal s (2000);
        for (int i = 0; i < s.size(); ++i)
        {
            s.left[(size_t) i] = 0.001f * std::sin (0.05f * (float) i);
            s.right[(size_t) i] = -0.0005f;
        }
        const auto in = s;
        processInBlocks (fx, s, 2, 512);

        for (size_t i = 0; i < in.left.size(); ++i)
        {
            ASSERT_NEAR (s.left[i], in.left[i] * c.gain, 1e-7f) << "sample " << i;
            ASSERT_NEAR (s.right[i], in.right[i] * c.gain, 1e-7f) << "sample " << i;
        }
    }
}

TEST (CompFx, SettledLoudInputIsCompressedByTheRatio)
{
    // A full-scale constant settles the envelope at 1: the compressor keeps threshold^(1 - 1/ratio)
    // of it, and the makeup restores half of the lost decibels.
    struct Case { float p0, p1, thresholdDb, ratio; };
    const Case cases[] = {
        { 0.0f, 0.0f, -30.0f, 2.0f }, { 0.5f, 0.5f, -21.0f, 4.0f }, { 1.0f, 1.0f, -12.0f, 6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p0 " << c.p0 << " p1 " << c.p1);
        lv::CompFx fx;
        activate (fx, rate, 512, 1, { c.p0, c.p1, 0.0f });

        StereoSignal s (48000, 1.0f);
        processInBlocks (fx, s, 1, 512);

        const float lostDb = -c.thresholdDb * (1.0f - 1.0f / c.ratio);
        EXPECT_NEAR (20.0f * std::log10 (s.left.back()), -lostDb * 0.5f, 0.01f);
    }
}

// Samples until the gain of a step from -60 dB to 0 dB comes within 1 dB of its settled value,
// and until it climbs back to within 1 dB of the makeup after the step back down. Run at 96 kHz
// so that even the 2 ms attack spans enough samples to compare.
struct Timing { int attack; int release; };

Timing measureTiming (float p2)
{
    lv::CompFx fx;
    activate (fx, 96000.0, 512, 1, { 0.0f, 1.0f, p2 });
    const float makeupDb = 20.0f * std::log10 (fx.makeupGain);

    const int loud = 96000, quiet = 48000;
    StereoSignal s (loud + quiet);
    for (int i = 0; i < s.size(); ++i)
        s.left[(size_t) i] = i < loud ? 1.0f : 0.001f;
    const auto in = s;
    processInBlocks (fx, s, 1, 512);

    auto gainDb = [&] (int i) { return 20.0f * std::log10 (s.left[(size_t) i] / in.left[(size_t) i]); };
    const float settledDb = gainDb (loud - 1);

    Timing t { -1, -1 };
    for (int i = 0; i < loud && t.attack < 0; ++i)
        if (gainDb (i) < settledDb + 1.0f)
            t.attack = i;
    for (int i = loud; i < s.size() && t.release < 0; ++i)
        if (gainDb (i) > makeupDb - 1.0f)
            t.release = i - loud;
    return t;
}

TEST (CompFx, P2SetsAttackAndReleaseTogether)
{
    // Attack 2 -> 30 ms and release 60 -> 250 ms: the times scale by 15 and by about 4.17.
    const auto fast = measureTiming (0.0f);
    const auto slow = measureTiming (1.0f);
    ASSERT_GT (fast.attack, 0);
    ASSERT_GT (fast.release, 0);
    ASSERT_GT (slow.attack, 0);
    ASSERT_GT (slow.release, 0);

    EXPECT_NEAR ((double) slow.attack / fast.attack, 15.0, 1.0);
    EXPECT_NEAR ((double) slow.release / fast.release, 250.0 / 60.0, 0.2);

    // p2 leaves the makeup and the below-threshold gain alone.
    lv::CompFx a, b;
    activate (a, rate, 512, 1, { 0.3f, 0.7f, 0.0f });
    activate (b, rate, 512, 1, { 0.3f, 0.7f, 1.0f });
    EXPECT_EQ (a.makeupGain, b.makeupGain);
}

TEST (CompFx, SilenceStaysSilent)
{
    lv::CompFx fx;
    activate (fx, rate, 512, 2, { 0.0f, 1.0f, 0.5f });

    const auto s = processSilence (fx, 2, 4096, 512);
    EXPECT_EQ (peakAbs (s.left), 0.0f);
    EXPECT_EQ (peakAbs (s.right), 0.0f);
}

TEST (CompFx, MonoTouchesOnlyChannelZeroState)
{
    // A loud mono block would pump up channel 1's envelope if it leaked there: afterwards a
    // moderately loud stereo block must come out of channel 1 exactly as from a unit that never
    // saw the mono block, while channel 0 still carries the raised envelope.
    lv::CompFx a, b;
    for (auto* fx : { &a, &b })
        activate (*fx, rate, 512, 2, { 0.0f, 1.0f, 1.0f });

    const float marker = 0.25f;
    StereoSignal mono (4096, 1.0f);
    std::fill (mono.right.begin(), mono.right.end(), marker);
    processInBlocks (a, mono, 1, 512);
    EXPECT_EQ (peakAbs (mono.right), marker);
    EXPECT_EQ (*std::min_element (mono.right.begin(), mono.right.end()), marker);

    StereoSignal sa (2048, 0.1f), sb (2048, 0.1f);
    processInBlocks (a, sa, 2, 512);
    processInBlocks (b, sb, 2, 512);
    EXPECT_EQ (sa.right, sb.right);
    EXPECT_LT (sa.left[0], sb.left[0]);
}

} // namespace
