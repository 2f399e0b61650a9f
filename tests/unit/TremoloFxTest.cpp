// The tremolo: where its oscillator starts, its rate and depth, and the opposite-phase stereo
// mode.

#include "FxTestSupport.h"
#include "effects/TremoloFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;

TEST (TremoloFx, FirstSampleAfterResetIsHalfwayDown)
{
    // The oscillator starts at its midpoint: the first gain is 1 - depth / 2, on both channels
    // whether or not the stereo mode is on.
    struct Case { float p1, p2, gain; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.85f }, { 0.5f, 0.0f, 0.7f }, { 1.0f, 0.0f, 0.55f }, { 1.0f, 1.0f, 0.55f },
    };

    lv::TremoloFx fx;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p1 " << c.p1 << " p2 " << c.p2);
        activate (fx, rate, 512, 2, { 0.3f, c.p1, c.p2 });

        StereoSignal s (1, 1.0f);
        fx.process (s.pointers(), 2, 1);
        EXPECT_NEAR (s.left[0], c.gain, 1e-6f);
        EXPECT_NEAR (s.right[0], c.gain, 1e-6f);

        // Run on, so the next row's activation has a phase to clear.
        StereoSignal more (777, 1.0f);
        processInBlocks (fx, more, 2, 512);
    }
}

TEST (TremoloFx, GainFollowsASineOfTheMappedRateAndDepth)
{
    // Half a second in odd-sized blocks against the oscillator computed in double precision;
    // the tolerance covers the single-precision phase accumulation.
    struct Case { float p0, p1; double hz, depth; };
    const Case cases[] = {
        { 0.0f, 0.0f, 2.0, 0.3 }, { 0.5f, 0.5f, 5.0, 0.6 }, { 1.0f, 1.0f, 8.0, 0.9 }, { 1.5f, 0.0f, 11.0, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p0 " << c.p0 << " p1 " << c.p1);
        lv::TremoloFx fx;
        activate (fx, rate, 512, 1, { c.p0, c.p1, 0.0f });

        StereoSignal s (24000, 1.0f);
        processInBlocks (fx, s, 1, 333);

        float worst = 0.0f;
        for (int i = 0; i < s.size(); ++i)
        {
            const double lfo = std::sin (twoPi * c.hz / rate * i) * 0.5 + 0.5;
            worst = std::max (worst, (float) std::abs (s.left[(size_t) i] - (1.0 - lfo * c.depth)));
        }
        EXPECT_LT (worst, 1e-3f);
    }
}

TEST (TremoloFx, StereoModeDipsTheChannelsInTurn)
{
    // Above p2 = 0.5 the gains of equal channels add up to 2 - depth at every sample; at exactly
    // 0.5 and below both channels share one gain.
    struct Case { float p2; bool stereo; };
    const Case cases[] = { { 0.0f, false }, { 0.5f, false }, { 0.5001f, true }, { 1.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p2 " << c.p2);
        lv::TremoloFx fx;
        activate (fx, rate, 512, 2, { 0.7f, 0.8f, c.p2 });
        const float depth = 0.3f + 0.8f * 0.6f;

        StereoSignal s (12000, 1.0f);
        processInBlocks (fx, s, 2, 500);

        for (size_t i = 0; i < s.left.size(); ++i)
        {
            if (c.stereo)
                ASSERT_NEAR (s.left[i] + s.right[i], 2.0f - depth, 1e-5f) << "sample " << i;
            else
                ASSERT_EQ (s.left[i], s.right[i]) << "sample " << i;
        }
        EXPECT_LT (*std::min_element (s.left.begin(), s.left.end()), 1.0f - depth + 1e-3f);
    }
}

TEST (TremoloFx, SilenceStaysSilent)
{
    lv::TremoloFx fx;
    activate (fx, rate, 512, 2, { 1.0f, 1.0f, 1.0f });

    const auto s = processSilence (fx, 2, 4096, 512);
    EXPECT_EQ (peakAbs (s.left), 0.0f);
    EXPECT_EQ (peakAbs (s.right), 0.0f);
}

TEST (TremoloFx, MonoRunsChannelZeroOnTheSharedOscillator)
{
    // One oscillator for all channels: a mono run gives channel 0 exactly what a stereo run
    // gives it, leaves channel 1 alone, and the stereo mode does not matter.
    lv::TremoloFx mono, stereo;
    activate (mono, rate, 512, 1, { 0.4f, 0.6f, 1.0f });
    activate (stereo, rate, 512, 2, { 0.4f, 0.6f, 1.0f });

    const float marker = 0.25f;
    const auto run = runMonoAndStereo (mono, stereo, StereoSignal (5000, 1.0f), marker, 512);

    EXPECT_EQ (run.mono.left, run.stereo.left);
    EXPECT_EQ (run.mono.right, std::vector<float> (run.mono.right.size(), marker));
    EXPECT_EQ (mono.phase, stereo.phase);
}

} // namespace
