#include "FxTestSupport.h"
#include "effects/LoFiFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

constexpr double pi = 3.14159265358979323846;

// No hiss and no crackles, so what comes out is the filtered, saturated and held signal alone.
void silenceNoise (lv::LoFiFx& fx)
{
    fx.noise = 0.0f;
    fx.crackleProb = 0.0f;
}

// Filters that pass their input unchanged, which leaves the wow delay and the saturation.
void bypassFilters (lv::LoFiFx& fx)
{
    fx.hpCoef = 1.0f;
    fx.lpCoef = 1.0f;
}

TEST (LoFiFx, SettingsMapToControls)
{
    struct Case { double rate; float p0, p1, p2; float lp, hp, depth, inc, noise, prob; };
    const Case cases[] = {
        { 44100.0, 0.0f, 0.0f, 0.0f, 0.2997f, 0.9789f, 35.28f, 0.5f / 44100.0f, 0.002f, 5.0f / 44100.0f },
        { 44100.0, 1.0f, 1.0f, 1.0f, 0.5095f, 0.9582f, 132.3f, 1.5f / 44100.0f, 0.008f, 25.0f / 44100.0f },
        { 48000.0, 0.0f, 0.5f, 0.5f, 0.2791f, 0.9806f, 91.2f, 1.0f / 48000.0f, 0.005f, 15.0f / 48000.0f },
    };

    for (const auto& c : cases)
    {
        lv::LoFiFx fx;
        fx.prepare (c.rate, 512, 2);
        fx.setParams ({ c.p0, c.p1, c.p2 });
        fx.reset(); // the controls survive a reset

        EXPECT_NEAR (fx.lpCoef, c.lp, 1.0e-4f) << c.rate << " " << c.p0;
        EXPECT_NEAR (fx.hpCoef, c.hp, 1.0e-4f) << c.rate << " " << c.p0;
        EXPECT_NEAR (fx.wowDepth, c.depth, 1.0e-4f) << c.rate << " " << c.p1;
        EXPECT_FLOAT_EQ (fx.wowInc, c.inc);
        EXPECT_FLOAT_EQ (fx.noise, c.noise);
        EXPECT_FLOAT_EQ (fx.crackleProb, c.prob);
    }
}

// Gain at f relative to the saturation's small-signal gain, from one DFT bin over whole cycles.
double bandGainDb (float p0, double f)
{
    constexpr double rate = 44100.0;
    constexpr float amplitude = 0.05f;
    lv::LoFiFx fx;
    activate (fx, rate, 512, 1, { p0, 0.5f, 0.5f });
    silenceNoise (fx);
    fx.wowDepth = 0.0f; // a fixed two-sample delay, so no interpolation colours the band

    StereoSignal s ((int) (0.3 * rate));
    for (int i = 0; i < s.size(); ++i)
        s.left[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * f * i / rate);
    processInBlocks (fx, s, 1, 512);

    const int from = (int) (0.1 * rate), count = (int) (0.2 * rate);
    double re = 0.0, im = 0.0;
    for (int i = from; i < from + count; ++i)
    {
        re += s.left[(size_t) i] * std::cos (2.0 * pi * f * i / rate);
        im += s.left[(size_t) i] * std::sin (2.0 * pi * f * i / rate);
    }
    const double gain = 2.0 * std::sqrt (re * re + im * im) / count / amplitude;

    // Holding every second sample scales a tone by cos(pi f / rate).
    const double nominal = 1.5 / std::tanh (1.5) * std::cos (pi * f / rate);
    return 20.0 * std::log10 (gain / nominal);
}

TEST (LoFiFx, BandEdgesFollowP0)
{
    // Two low-pass poles give -6 dB at their cutoff, the one high-pass pole -3 dB at its own.
    struct Case { float p0; double hz; double expectedDb; };
    const Case cases[] = {
        { 0.0f, 2500.0, -6.0 },
        { 1.0f, 5000.0, -6.0 },
        { 0.0f, 150.0, -3.0 },
        { 1.0f, 300.0, -3.0 },
        { 1.0f, 2500.0, -2.0 }, // the wider band passes more at the lower edge
    };

    for (const auto& c : cases)
        EXPECT_NEAR (bandGainDb (c.p0, c.hz), c.expectedDb, 0.5) << "p0 " << c.p0 << " at " << c.hz << " Hz";
}

// A step through flat filters shows the wow delay at a given wow phase.
int stepArrival (float p1, float wowPhase)
{
    lv::LoFiFx fx;
    activate (fx, 44100.0, 512, 1, { 0.5f, p1, 0.5f });
    silenceNoise (fx);
    bypassFilters (fx);
    fx.wowPhase = wowPhase;

    StereoSignal s (400, 0.5f);
    processInBlocks (fx, s, 1, 512);

    const float settled = s.left.back();
    for (int i = 0; i < s.size(); ++i)
        if (std::abs (s.left[(size_t) i] - settled) < 1.0e-6f)
            return i;
    return -1;
}

TEST (LoFiFx, WowDelaySwingsByDepth)
{
    // The delay is 2 samples at the wow's trough and wowDepth + 2 at its crest. The hold adds up
    // to two samples to the arrival.
    struct Case { float p1; float wowPhase; double delay; };
    const Case cases[] = {
        { 1.0f, 0.75f, 2.0 },
        { 1.0f, 0.25f, 134.3 },
        { 1.0f, 0.0f, 68.15 }, // the wow rises by a sample while the step travels
        { 0.0f, 0.25f, 37.28 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (stepArrival (c.p1, c.wowPhase), c.delay, 2.0) << "p1 " << c.p1 << " phase " << c.wowPhase;
}

TEST (LoFiFx, SaturationIsNormalisedAndQuantised)
{
    struct Case { float in; float out; };
    const Case cases[] = {
        { 1.0f, 1.0f },
        { 0.25f, 811.0f / 2048.0f },
        { -0.5f, -1437.0f / 2048.0f },
        { 10.0f, 2263.0f / 2048.0f }, // the largest held magnitude, 1 / tanh(1.5)
        { 1.0e-4f, 0.0f },
        { 2.5e-4f, 1.0f / 2048.0f },
    };

    for (const auto& c : cases)
    {
        lv::LoFiFx fx;
        activate (fx, 44100.0, 512, 1, { 0.5f, 0.5f, 0.5f });
        silenceNoise (fx);
        bypassFilters (fx);

        StereoSignal s (400, c.in);
        processInBlocks (fx, s, 1, 512);
        EXPECT_FLOAT_EQ (s.left.back(), c.out) << "input " << c.in;
    }
}

TEST (LoFiFx, HeldForTwoSamplesAcrossBlocks)
{
    lv::LoFiFx fx;
    activate (fx, 44100.0, 512, 2, { 0.5f, 0.5f, 0.5f });
    silenceNoise (fx);

    StereoSignal s (3000);
    for (int i = 0; i < s.size(); ++i)
    {
        s.left[(size_t) i] = 0.6f * (float) std::sin (2.0 * pi * 700.0 * i / 44100.0);
        s.right[(size_t) i] = 0.4f * (float) std::sin (2.0 * pi * 1100.0 * i / 44100.0);
    }
    processInBlocks (fx, s, 2, 3); // odd blocks: the hold counts across them

    for (const auto* ch : { &s.left, &s.right })
    {
        int refreshes = 0;
        for (size_t i = 0; i < ch->size(); ++i)
        {
            const float steps = (*ch)[i] * 2048.0f;
            EXPECT_EQ (steps, std::round (steps)) << "sample " << i;
            if (i % 2 == 1)
                EXPECT_EQ ((*ch)[i], (*ch)[i - 1]) << "sample " << i;
            else if (i > 0 && (*ch)[i] != (*ch)[i - 1])
                ++refreshes;
        }
        EXPECT_GT (refreshes, 1000); // the value really moves, on the even samples
    }
}

TEST (LoFiFx, ResetSoundsLikeAFreshUnit)
{
    lv::LoFiFx used, fresh;
    for (auto* fx : { &used, &fresh })
    {
        activate (*fx, 44100.0, 512, 2, { 0.3f, 0.8f, 0.5f });
        silenceNoise (*fx);
    }

    juce::Random random (8);
    runNoiseThenReset (used, 2, 1001, 512, random, 0.5f); // odd, so the hold is mid-pair when the reset comes

    StereoSignal a (4000);
    fillWhiteNoise (a, random, 0.5f);
    StereoSignal b = a;
    processInBlocks (used, a, 2, 512);
    processInBlocks (fresh, b, 2, 512);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// Silence in, so the output is the hiss and crackles alone; a second generator with the same
// seed replays the draws: crackle test, crackle value, then one hiss value per channel.
TEST (LoFiFx, HissAndCrackleFollowTheDrawOrder)
{
    for (int numChannels = 1; numChannels <= 2; ++numChannels)
    {
        lv::LoFiFx fx;
        activate (fx, 44100.0, 512, numChannels, { 0.5f, 0.5f, 1.0f });
        fx.random.setSeed (4321);
        juce::Random replay (4321);

        float crackle[2] = {};
        int crackles = 0;
        float peak = 0.0f;

        for (int run = 0; run < 2; ++run)
        {
            if (run == 1)
            {
                // reset clears the crackle but leaves the generator running on.
                fx.reset();
                crackle[0] = crackle[1] = 0.0f;
            }

            StereoSignal s (22050);
            processInBlocks (fx, s, numChannels, 512);

            for (int i = 0; i < s.size(); ++i)
            {
                const bool starts = fx.crackleProb > replay.nextFloat();
                const float r2 = replay.nextFloat();
                crackles += starts ? 1 : 0;

                for (int c = 0; c < numChannels; ++c)
                {
                    if (starts)
                        crackle[c] = (r2 + r2 - 1.0f) * 0.15f;
                    const float r = replay.nextFloat();
                    const float expected = (r + r - 1.0f) * fx.noise + crackle[c];
                    crackle[c] *= 0.6f;

                    const float got = c == 0 ? s.left[(size_t) i] : s.right[(size_t) i];
                    ASSERT_NEAR (got, expected, 1.0e-6f) << numChannels << " channels, run " << run << " sample " << i << " channel " << c;
                    peak = std::max (peak, std::abs (got));
                }
            }
        }

        EXPECT_GT (crackles, 10);
        EXPECT_LE (peak, 0.15f + fx.noise);
        EXPECT_GT (peak, fx.noise); // some crackle rose above the hiss
    }
}

TEST (LoFiFx, InstancesHissDifferently)
{
    lv::LoFiFx a, b;
    activate (a, 44100.0, 512, 1, { 0.5f, 0.5f, 0.5f });
    activate (b, 44100.0, 512, 1, { 0.5f, 0.5f, 0.5f });

    StereoSignal sa (256), sb (256);
    processInBlocks (a, sa, 1, 256);
    processInBlocks (b, sb, 1, 256);
    EXPECT_GT (peakAbs (sa.left), 0.0f);
    EXPECT_NE (sa.left, sb.left);
}

TEST (LoFiFx, MonoTouchesOnlyChannelZero)
{
    lv::LoFiFx fx;
    activate (fx, 44100.0, 512, 1, { 0.5f, 0.5f, 1.0f });

    std::fill (fx.lines[1].buffer.begin(), fx.lines[1].buffer.end(), 0.25f);
    fx.lines[1].writePos = 9;
    fx.hpOut[1] = 0.1f;
    fx.hpIn[1] = 0.2f;
    fx.lp1[1] = 0.3f;
    fx.lp2[1] = 0.4f;
    fx.held[1] = 0.5f;
    fx.crackle[1] = 0.6f;

    const auto run = runMonoOnNoise (fx, 4000, 512, 5);

    EXPECT_EQ (run.out.right, run.in.right);
    EXPECT_EQ (fx.lines[1].writePos, 9);
    EXPECT_TRUE (std::all_of (fx.lines[1].buffer.begin(), fx.lines[1].buffer.end(),
                              [] (float v) { return v == 0.25f; }));
    EXPECT_EQ (fx.hpOut[1], 0.1f);
    EXPECT_EQ (fx.hpIn[1], 0.2f);
    EXPECT_EQ (fx.lp1[1], 0.3f);
    EXPECT_EQ (fx.lp2[1], 0.4f);
    EXPECT_EQ (fx.held[1], 0.5f);
    EXPECT_EQ (fx.crackle[1], 0.6f);
    EXPECT_NE (fx.lp2[0], 0.0f);
}

TEST (LoFiFx, LineFollowsSampleRate)
{
    struct Case { double rate; size_t size; };
    const Case cases[] = { { 44100.0, 2205 }, { 48000.0, 2400 }, { 100.0, 8 } };

    for (const auto& c : cases)
    {
        lv::LoFiFx fx;
        activate (fx, c.rate, 512, 2, { 0.5f, 1.0f, 0.5f });
        EXPECT_EQ (fx.lines[0].buffer.size(), c.size);
        EXPECT_EQ (fx.lines[1].buffer.size(), c.size);

        // At the smallest line the delay clamp keeps the deepest wow inside it.
        StereoSignal s (300, 0.5f);
        processInBlocks (fx, s, 2, 64);
        EXPECT_TRUE (allFinite (s.left));
    }
}

} // namespace
