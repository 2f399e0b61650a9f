// The ring modulator: a sine carrier of 40 to 600 Hz set by p0 alone, shared by both channels.

#include "FxTestSupport.h"
#include "effects/RingModFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;

TEST (RingModFx, ConstantInputBecomesTheCarrier)
{
    // A constant times the carrier, starting at sin(0) = 0, checked over half a second in odd
    // blocks against the carrier computed in double precision; p1 and p2 change nothing.
    struct Case { float p0; double hz; };
    // The expected frequencies follow 40 * 15^p0: 0.5 gives 40 * sqrt(15) = 154.919 Hz, and -1,
    // outside 0..1, carries on down the same curve to 40 / 15 instead of stopping at 40.
    const Case cases[] = { { 0.0f, 40.0 }, { 0.5f, 154.919 }, { 1.0f, 600.0 }, { -1.0f, 40.0 / 15.0 } };
    const lv::FxParams others[] = { { 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.3f }, { 0.0f, -2.0f, 5.0f } };

    for (const auto& c : cases)
    {
        // Holds the output of the first p1/p2 pair for this p0; the later pairs must match it bit
        // for bit.
        std::vector<float> first;
        for (auto p : others)
        {
            SCOPED_TRACE (testing::Message() << "p0 " << c.p0 << " p1 " << p.p1 << " p2 " << p.p2);
            p.p0 = c.p0;
            lv::RingModFx fx;
            activate (fx, rate, 512, 2, p);

            const float level = 0.5f;
            StereoSignal s (24000, level);
            // 333 does not divide 24000, so the run ends in a block of 24 samples, and the phase
            // has to carry over every block edge to stay on the carrier below.
            processInBlocks (fx, s, 2, 333);

            EXPECT_EQ (s.left[0], 0.0f);
            float worst = 0.0f;
            for (int i = 0; i < s.size(); ++i)
            {
                const double carrier = std::sin (twoPi * c.hz / rate * i);
                worst = std::max (worst, (float) std::abs (s.left[(size_t) i] - level * carrier));
            }
            // Rounding 154.919 alone costs about 0.0005 here, after half a second at level 0.5.
            EXPECT_LT (worst, 2e-3f);
            EXPECT_EQ (s.left, s.right);

            if (first.empty())
                first = s.left;
            else
                EXPECT_EQ (s.left, first);
        }
    }
}

TEST (RingModFx, ResetRestartsTheCarrier)
{
    lv::RingModFx fx;
    activate (fx, rate, 512, 2, { 0.8f, 0.5f, 0.5f });

    // At p0 0.8 the carrier is near 349 Hz, so 3000 samples end about 21.8 cycles in, well away
    // from the starting phase.
    StereoSignal a (3000, 1.0f);
    processInBlocks (fx, a, 2, 512);

    fx.reset();
    StereoSignal b (3000, 1.0f);
    processInBlocks (fx, b, 2, 512);
    // setParams is not called again, so equality also shows that reset keeps the frequency.
    EXPECT_EQ (a.left, b.left);
}

TEST (RingModFx, SilenceStaysSilent)
{
    lv::RingModFx fx;
    activate (fx, rate, 512, 2, { 0.5f, 0.5f, 0.5f });

    const auto s = processSilence (fx, 2, 4096, 512);
    EXPECT_EQ (peakAbs (s.left), 0.0f);
    EXPECT_EQ (peakAbs (s.right), 0.0f);
}

TEST (RingModFx, MonoRunsChannelZeroOnTheSharedCarrier)
{
    lv::RingModFx mono, stereo;
    activate (mono, rate, 512, 1, { 0.6f, 0.5f, 0.5f });
    activate (stereo, rate, 512, 2, { 0.6f, 0.5f, 0.5f });

    const float marker = 0.25f;
    const auto run = runMonoAndStereo (mono, stereo, StereoSignal (5000, 1.0f), marker, 512);

    EXPECT_EQ (run.mono.left, run.stereo.left);
    EXPECT_EQ (run.mono.right, std::vector<float> (run.mono.right.size(), marker));
    // The phase must advance once per sample, not once per channel, or the stereo unit would end
    // ahead.
    EXPECT_EQ (mono.phase, stereo.phase);
}

} // namespace
