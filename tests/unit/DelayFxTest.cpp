// The plain and tape delays: where each echo lands, how loud it is, and what the feedback path
// does to the repeats.

#include "FxTestSupport.h"
#include "effects/DelayFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

float rms (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) v[i] * v[i];
    return (float) std::sqrt (sum / (double) (to - from));
}

// An impulse of 1 into channel 0 at sample `at`; channel 1 holds a marker that a mono run must
// leave alone.
StereoSignal impulse (int length, int at, float rightFill = 0.0f)
{
    StereoSignal s (length);
    std::fill (s.right.begin(), s.right.end(), rightFill);
    s.left[(size_t) at] = 1.0f;
    return s;
}

TEST (DelayFx, PlainImpulseGivesExactEchoTrain)
{
    struct Case { double rate; float p2; int numChannels; int echoChannel[3]; };
    const Case cases[] = {
        { 44100.0, 0.0f, 2, { 0, 0, 0 } },
        { 44100.0, 0.5f, 2, { 0, 0, 0 } }, // exactly 0.5 is not ping-pong
        { 44100.0, 1.0f, 2, { 0, 1, 0 } }, // ping-pong alternates from the second echo on
        { 44100.0, 1.0f, 1, { 0, 0, 0 } }, // ping-pong needs two channels
        { 48000.0, 0.0f, 1, { 0, 0, 0 } },
        { 96000.0, 0.8f, 2, { 0, 1, 0 } },
    };
    const float amplitude[3] = { 1.0f, 0.2f, 0.2f * 0.2f };

    // One unit for all rows, so each row also re-prepares a unit that still holds echoes.
    lv::DelayFx fx (false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << " p2 " << c.p2 << " channels " << c.numChannels);
        activate (fx, c.rate, 512, c.numChannels, { 1.0f, 0.0f, c.p2 });

        const int period = (int) (0.5 * c.rate);
        const float marker = 0.125f;
        auto s = impulse (3 * period + 500, 0, c.numChannels == 1 ? marker : 0.0f);
        processInBlocks (fx, s, c.numChannels, 512);

        std::vector<float> expected[2] { std::vector<float> (s.left.size(), 0.0f),
                                         std::vector<float> (s.right.size(), c.numChannels == 1 ? marker : 0.0f) };
        for (int k = 0; k < 3; ++k)
            expected[c.echoChannel[k]][(size_t) ((k + 1) * period)] = amplitude[k];

        for (size_t n = 0; n < s.left.size(); ++n)
        {
            ASSERT_EQ (s.left[n], expected[0][n]) << "channel 0 sample " << n;
            ASSERT_EQ (s.right[n], expected[1][n]) << "channel 1 sample " << n;
        }
    }
}

TEST (DelayFx, TapeEchoArrivesWhereTheWowPutsIt)
{
    // Time in seconds for p0, and where the impulse goes in (the wow's phase at that moment).
    struct Case { double rate; float p0; double seconds; int impulseAt; };
    const Case cases[] = {
        { 44100.0, 1.0f, 0.55, 0 },
        { 44100.0, 0.0f, 0.2, 10000 },
        { 48000.0, 0.5f, 0.375, 30000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << " p0 " << c.p0 << " impulse at " << c.impulseAt);
        lv::DelayFx fx (true);
        activate (fx, c.rate, 512, 2, { c.p0, 0.0f, 1.0f }); // p2 = 1 would be ping-pong in plain mode

        // The echo is heard when the delay, swung by 1.5 ms at 0.6 Hz, reaches back to the impulse.
        const double base = c.seconds * c.rate, depth = 0.0015 * c.rate, step = twoPi * 0.6 / c.rate;
        double arrival = c.impulseAt + base;
        for (int iter = 0; iter < 20; ++iter)
            arrival = c.impulseAt + base + depth * std::sin (arrival * step);

        auto s = impulse ((int) arrival + 20, c.impulseAt);
        processInBlocks (fx, s, 2, 512);

        double sum = 0.0, moment = 0.0;
        for (size_t n = 0; n < s.left.size(); ++n)
        {
            sum += s.left[n];
            moment += (double) n * s.left[n];
        }

        // The first echo is the impulse itself, spread over two or three samples by the
        // interpolation; the sliding delay stretches or squeezes it by up to 0.6 %.
        EXPECT_NEAR (sum, 1.0, 0.01);
        EXPECT_NEAR (moment / sum, arrival, 0.05);
        EXPECT_EQ (peakAbs (s.right), 0.0f) << "tape mode never feeds across the channels";
    }
}

TEST (DelayFx, TapeRepeatsStayWithinTheFeedbackGain)
{
    // A huge input: the first echo passes unchanged, every later one is saturated and scaled.
    // Channel 1 gets a loud 8 kHz tone: the low-pass tames it but the saturator after it still
    // clips it to full scale, which it would not if the two came the other way round.
    struct Case { float p1; float feedback; };
    const Case cases[] = { { 1.0f, 0.65f }, { 3.0f, 1.25f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p1 " << c.p1);
        lv::DelayFx fx (true);
        activate (fx, 44100.0, 512, 2, { 0.0f, c.p1, 1.0f });

        const int period = 8820, burst = 2000, margin = 200; // 0.2 s, wow under 67 samples
        StereoSignal s (4 * period + burst + margin);
        std::fill (s.left.begin(), s.left.begin() + burst, 1000.0f);
        for (int n = 0; n < burst; ++n)
            s.right[(size_t) n] = 1000.0f * std::sin ((float) (twoPi * 8000.0 / 44100.0) * (float) n);
        processInBlocks (fx, s, 2, 512);

        const size_t firstEnd = (size_t) (period + burst + margin);
        EXPECT_EQ (peakAbs (s.left), 1000.0f);
        EXPECT_GT (peakAbs (s.right), 800.0f);
        for (auto* out : { &s.left, &s.right })
        {
            EXPECT_LE (peakAbs (*out, firstEnd), c.feedback);
            EXPECT_GT (peakAbs (*out, firstEnd), 0.95f * c.feedback);
        }
    }
}

TEST (DelayFx, OnlyTapeDarkensTheRepeats)
{
    // Ratio of the second echo to the first for a small sine burst. The tape's small-signal gain
    // is feedback x 1.2 (the saturator's slope) times its one-pole low-pass.
    struct Case { bool tape; float hz; float minRatio; float maxRatio; };
    const Case cases[] = {
        { true, 200.0f, 0.40f, 0.43f },   // 0.35 x 1.2, the low-pass passes it
        { true, 8000.0f, 0.04f, 0.08f },  // one-pole at 0.15 lets about 15 % through
        { false, 8000.0f, 0.199f, 0.201f }, // plain mode: the feedback gain alone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.tape ? "tape " : "plain ") << c.hz << " Hz");
        lv::DelayFx fx (c.tape);
        activate (fx, 44100.0, 512, 1, { 0.0f, 0.0f, 0.0f });

        const int period = c.tape ? 8820 : 5292, burst = 2205, margin = 200;
        StereoSignal s (2 * period + burst + margin);
        for (int n = 0; n < burst; ++n)
            s.left[(size_t) n] = 0.05f * std::sin ((float) (twoPi * c.hz / 44100.0) * (float) n);
        processInBlocks (fx, s, 1, 512);

        const float first = rms (s.left, (size_t) (period - margin), (size_t) (period + burst + margin));
        const float second = rms (s.left, (size_t) (2 * period - margin), s.left.size());
        EXPECT_GT (second / first, c.minRatio);
        EXPECT_LT (second / first, c.maxRatio);
    }
}

TEST (DelayFx, ResetRestartsLikeAFreshUnitWhateverTheBlockSize)
{
    for (bool tape : { false, true })
    {
        SCOPED_TRACE (tape ? "tape" : "plain");
        const lv::FxParams params { 1.0f, 1.0f, 1.0f };
        juce::Random random (7);

        lv::DelayFx used (tape);
        activate (used, 44100.0, 512, 2, params);
        runNoiseThenReset (used, 2, 60000, 512, random);

        StereoSignal input (30000);
        fillWhiteNoise (input, random);
        auto a = input, b = input;
        processInBlocks (used, a, 2, 512);

        lv::DelayFx fresh (tape);
        activate (fresh, 44100.0, 512, 2, params);
        processInBlocks (fresh, b, 2, 61); // the wow and the rings run on across calls

        // Settings survive the reset: nothing comes out before the first echo is due.
        const size_t firstEcho = tape ? 24255 - 67 : 22050;
        EXPECT_EQ (peakAbs (std::vector<float> (a.left.begin(), a.left.begin() + (long) firstEcho)), 0.0f);
        EXPECT_EQ (peakAbs (std::vector<float> (a.right.begin(), a.right.begin() + (long) firstEcho)), 0.0f);
        EXPECT_GT (peakAbs (a.left, firstEcho), 0.5f);
        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
    }
}

TEST (DelayFx, ExtrapolatedTimesAreClampedInsideTheRing)
{
    // A delay beyond the ring reads two short of its size; a negative one reads one sample back.
    struct Case { bool tape; double rate; float p0; int echoAt; };
    const Case cases[] = {
        { false, 44100.0, 5.0f, 88206 },  // 2.02 s
        { true, 44100.0, 7.0f, 88206 },   // 2.65 s
        { false, 48000.0, 5.0f, 96006 },
        { false, 44100.0, -3.0f, 1 },     // -1.02 s
        { true, 44100.0, -3.0f, 1 },      // -0.85 s
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.tape ? "tape" : "plain") << " rate " << c.rate << " p0 " << c.p0);
        lv::DelayFx fx (c.tape);
        activate (fx, c.rate, 512, 2, { c.p0, 0.0f, 0.0f });

        auto s = impulse (c.echoAt + 100, 0);
        processInBlocks (fx, s, 2, 512);

        EXPECT_EQ (peakAbs (std::vector<float> (s.left.begin(), s.left.begin() + c.echoAt)), 0.0f);
        EXPECT_EQ (s.left[(size_t) c.echoAt], 1.0f);
        EXPECT_TRUE (allFinite (s.left));
    }
}

TEST (DelayFx, RingReadClampsWrapsAndInterpolates)
{
    // Ring of a 44.1 kHz delay holding k + 0.5 at index k.
    lv::ChannelRing ring;
    ring.buffer.resize (88208);
    for (size_t k = 0; k < ring.buffer.size(); ++k)
        ring.buffer[k] = (float) k + 0.5f;

    struct Case { int writePos; float delay; float expected; };
    const Case cases[] = {
        { 100, 10.25f, 90.25f },
        { 100, 0.3f, 99.5f },       // under one sample reads one back
        { 100, -50.0f, 99.5f },
        { 100, 1.0e9f, 102.5f },    // clamped to size - 2
        { 0, 1.5f, 88207.0f },      // wraps behind the start
        { 0, 0.5f, 88207.5f },      // last index, its neighbour wraps to 0 with weight 0
        { 1, 1.5f, 44104.0f },      // halfway between the last index and index 0
        { 5, 5.001f, 0.5f },        // adding the size rounds up to exactly the size: index 0
    };

    for (const auto& c : cases)
    {
        ring.writePos = c.writePos;
        EXPECT_EQ (lv::readDelayed (ring, c.delay), c.expected) << "write " << c.writePos << " delay " << c.delay;
    }
}

TEST (DelayFx, MonoTouchesOnlyChannelZeroState)
{
    for (bool tape : { false, true })
    {
        SCOPED_TRACE (tape ? "tape" : "plain");
        lv::DelayFx fx (tape);
        activate (fx, 44100.0, 512, 1, { 0.0f, 1.0f, 1.0f });

        fx.lines[1].buffer[123] = 0.75f;
        fx.lines[1].writePos = 77;
        fx.lpState[1] = 0.5f;
        const auto ring1 = fx.lines[1].buffer;

        const auto run = runMonoOnNoise (fx, 10000, 512, 3);

        EXPECT_EQ (fx.lines[0].writePos, 10000);
        EXPECT_EQ (fx.lines[1].buffer, ring1);
        EXPECT_EQ (fx.lines[1].writePos, 77);
        EXPECT_EQ (fx.lpState[1], 0.5f);
        EXPECT_EQ (run.out.right, run.in.right);
        if (tape)
        {
            EXPECT_NE (fx.lpState[0], 0.0f);
        }
    }
}

} // namespace
