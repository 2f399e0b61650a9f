// Chorus and flanger: JUCE's chorus with the units' mappings and a half dry, half wet mix.

#include "FxTestSupport.h"
#include "effects/ChorusFx.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;
constexpr int block = 512;

// Activated as a slot does it; the extra reset lets JUCE's 50 ms ramps of depth and feedback
// land on the new settings at once, so a measurement sees the settings themselves.
void activateSettled (lv::ChorusFx& fx, lv::FxParams p, int numChannels)
{
    activate (fx, rate, block, numChannels, p);
    fx.reset();
}

struct Controls { float rateHz, depth, centreMs, feedback; };

struct Case { bool flanger; lv::FxParams p; Controls expected; };

const Case cases[] = {
    { false, { 0.0f, 0.0f, 0.0f }, { 0.3f, 0.2f, 7.0f, 0.0f } },
    { false, { 1.0f, 1.0f, 1.0f }, { 2.0f, 0.6f, 15.0f, 0.3f } },
    { false, { 0.5f, 0.5f, 0.5f }, { 1.15f, 0.4f, 11.0f, 0.15f } },
    { false, { 0.0f, 1.0f, 0.0f }, { 0.3f, 0.6f, 7.0f, 0.0f } },
    { true,  { 0.0f, 0.0f, 0.0f }, { 0.1f, 0.3f, 1.5f, 0.5f } },
    { true,  { 1.0f, 1.0f, 1.0f }, { 0.5f, 0.7f, 3.0f, 0.8f } },
    { true,  { 0.5f, 0.5f, 0.5f }, { 0.3f, 0.5f, 2.25f, 0.65f } },
    { true,  { 1.0f, 0.0f, 1.0f }, { 0.5f, 0.3f, 3.0f, 0.8f } },
    // A restored p2 of -1 asks for a 0 ms centre, which JUCE holds at 1 ms.
    { true,  { 0.0f, 0.0f, -1.0f }, { 0.1f, 0.3f, 1.0f, 0.2f } },
};

::testing::Message describe (const Case& c)
{
    return ::testing::Message() << (c.flanger ? "flanger" : "chorus") << " p " << c.p.p0 << "," << c.p.p1 << "," << c.p.p2;
}

// JUCE's sine LFO starts at zero heading down; the delay line's delay in samples at sample t
// is then centre - 10 * depth * sin(2 pi rate t) in ms, never under 1 ms.
double delayAt (const Controls& c, double t)
{
    const double ms = c.centreMs - 10.0 * c.depth * std::sin (6.283185307179586 * c.rateHz * t / rate);
    return std::max (1.0, ms) * rate / 1000.0;
}

// The sample at which something written at sample `sent` comes out: t with t - delay(t) = sent.
double arrival (const Controls& c, double sent)
{
    double t = sent + delayAt (c, sent);
    for (int i = 0; i < 50; ++i)
        t = sent + delayAt (c, t);
    return t;
}

// The swept delay stretches an echo in time, and its samples sum to 1 / (1 - delay's slope).
double stretch (const Controls& c, double t)
{
    return 1.0 / (1.0 - (delayAt (c, t + 0.5) - delayAt (c, t - 0.5)));
}

struct Echo { double centroid, sum; };

Echo measureEcho (const std::vector<float>& y, size_t from, size_t to)
{
    double weighted = 0.0, absSum = 0.0, sum = 0.0;
    for (size_t i = from; i < to && i < y.size(); ++i)
    {
        weighted += (double) i * std::abs (y[i]);
        absSum += std::abs (y[i]);
        sum += y[i];
    }
    return { absSum > 0.0 ? weighted / absSum : -1.0, sum };
}

TEST (ChorusFx, ImpulseShowsHalfDryTheDelayAndTheFeedbackOfTheSettings)
{
    for (const auto& c : cases)
    {
        lv::ChorusFx fx (c.flanger);
        activateSettled (fx, c.p, 2);

        StereoSignal s ((int) (0.1 * rate));
        s.left[0] = 1.0f;
        processInBlocks (fx, s, 2, block);

        // The dry half comes out at once; the delay line gives nothing before 1 ms.
        EXPECT_FLOAT_EQ (s.left[0], 0.5f) << describe (c);
        EXPECT_EQ (peakAbs (std::vector<float> (s.left.begin() + 1, s.left.begin() + 40)), 0.0f) << describe (c);

        // The first echo carries the other half, at the centre delay moved by the sweep.
        const double t1 = arrival (c.expected, 0.0);
        const auto first = measureEcho (s.left, (size_t) t1 - 3, (size_t) t1 + 4);
        EXPECT_NEAR (first.centroid, t1, 0.1) << describe (c);
        EXPECT_NEAR (first.sum, 0.5 * stretch (c.expected, t1), 0.005) << describe (c);

        // JUCE subtracts the fed-back output one sample later, so the second echo is
        // -feedback times the first.
        const double t2 = arrival (c.expected, t1 + 1.0);
        const auto second = measureEcho (s.left, (size_t) (t1 + 0.5 * (t2 - t1)), (size_t) (t2 + 0.5 * (t2 - t1)));
        EXPECT_NEAR (second.sum, -c.expected.feedback * first.sum * stretch (c.expected, t2), 0.005) << describe (c);
        if (c.expected.feedback > 0.0f)
        {
            EXPECT_NEAR (second.centroid, t2, 0.1) << describe (c);
        }
    }
}

TEST (ChorusFx, OutputIsHalfInputAndHalfJuceFullyWetChorusAtTheSettings)
{
    // A JUCE chorus set by hand to the expected controls, fully wet, gives the processed half.
    juce::Random random (5);
    for (const auto& c : cases)
    {
        lv::ChorusFx fx (c.flanger);
        activateSettled (fx, c.p, 2);

        juce::dsp::Chorus<float> wet;
        wet.prepare ({ rate, (juce::uint32) block, 2 });
        wet.setRate (c.expected.rateHz);
        wet.setDepth (c.expected.depth);
        wet.setCentreDelay (c.expected.centreMs);
        wet.setFeedback (c.expected.feedback);
        wet.setMix (1.0f);
        wet.reset();

        StereoSignal in ((int) (0.5 * rate));
        fillWhiteNoise (in, random, 0.5f);
        StereoSignal out = in, processed = in;
        processInBlocks (fx, out, 2, block);
        for (int start = 0; start < processed.size(); start += block)
        {
            float* ch[2] = { processed.left.data() + start, processed.right.data() + start };
            juce::dsp::AudioBlock<float> b (ch, 2, (size_t) std::min (block, processed.size() - start));
            wet.process (juce::dsp::ProcessContextReplacing<float> (b));
        }

        float worst = 0.0f;
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            worst = std::max (worst, std::abs (out.left[i] - (0.5f * in.left[i] + 0.5f * processed.left[i])));
            worst = std::max (worst, std::abs (out.right[i] - (0.5f * in.right[i] + 0.5f * processed.right[i])));
        }
        // Within float rounding of the decimal settings (a rate one ulp off drifts the sweep a little).
        EXPECT_LT (worst, 1.0e-3f) << describe (c);
    }
}

TEST (ChorusFx, SilenceInGivesSilenceOut)
{
    for (bool flanger : { false, true })
    {
        lv::ChorusFx fx (flanger);
        activate (fx, rate, block, 2, { 1.0f, 1.0f, 1.0f });

        StereoSignal quiet ((int) (0.5 * rate));
        processInBlocks (fx, quiet, 2, block);
        EXPECT_EQ (peakAbs (quiet.left), 0.0f);
        EXPECT_EQ (peakAbs (quiet.right), 0.0f);

        // Reset clears what was ringing in the delay line and its feedback.
        StereoSignal noise ((int) (0.1 * rate));
        juce::Random random (1);
        fillWhiteNoise (noise, random);
        processInBlocks (fx, noise, 2, block);
        fx.reset();
        StereoSignal after ((int) (0.2 * rate));
        processInBlocks (fx, after, 2, block);
        EXPECT_EQ (peakAbs (after.left), 0.0f);
        EXPECT_EQ (peakAbs (after.right), 0.0f);
    }
}

TEST (ChorusFx, OneChannelIsProcessedAsAOneChannelBlock)
{
    juce::Random random (3);
    for (bool flanger : { false, true })
    {
        const lv::FxParams p { 0.7f, 0.6f, 0.8f };
        lv::ChorusFx stereo (flanger), mono (flanger);
        activate (stereo, rate, block, 2, p);
        activate (mono, rate, block, 1, p);

        StereoSignal a ((int) (0.3 * rate));
        fillWhiteNoise (a, random);
        StereoSignal b = a;
        std::fill (b.right.begin(), b.right.end(), 7.0f);

        processInBlocks (stereo, a, 2, block);
        processInBlocks (mono, b, 1, block);

        // Channel 0 sounds as the left of a stereo chorus; the channel 1 pointer is untouched.
        EXPECT_EQ (a.left, b.left) << (flanger ? "flanger" : "chorus");
        for (auto x : b.right)
            ASSERT_EQ (x, 7.0f);
    }
}

} // namespace
