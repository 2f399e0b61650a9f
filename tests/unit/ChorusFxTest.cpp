// Chorus and flanger: JUCE's chorus with the units' mappings and a half dry, half wet mix.

#include "FxTestSupport.h"
#include "effects/ChorusFx.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;
constexpr int block = 512;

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
    const double ms = c.centreMs - 10.0 * c.depth * std::sin (twoPi * c.rateHz * t / rate);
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
        activateSettled (fx, rate, block, 2, c.p);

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
        activateSettled (fx, rate, block, 2, c.p);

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
        // Within float rounding of the decimal settings (a rate one ulp off drifts the sweep a little).
        EXPECT_LT (worstDifferenceFromHalfWet (fx, wet, in, block), 1.0e-3f) << describe (c);
    }
}

TEST (ChorusFx, SilenceInGivesSilenceOut)
{
    for (bool flanger : { false, true })
    {
        lv::ChorusFx fx (flanger);
        activate (fx, rate, block, 2, { 1.0f, 1.0f, 1.0f });

        const auto quiet = processSilence (fx, 2, (int) (0.5 * rate), block);
        EXPECT_EQ (peakAbs (quiet.left), 0.0f);
        EXPECT_EQ (peakAbs (quiet.right), 0.0f);

        // Reset clears what was ringing in the delay line and its feedback.
        const auto after = silenceAfterReset (fx, 2, block, (int) (0.1 * rate), (int) (0.2 * rate), 1);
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

        StereoSignal input ((int) (0.3 * rate));
        fillWhiteNoise (input, random);
        const auto run = runMonoAndStereo (mono, stereo, input, 7.0f, block);

        // Channel 0 sounds as the left of a stereo chorus; the channel 1 pointer is untouched.
        EXPECT_EQ (run.stereo.left, run.mono.left) << (flanger ? "flanger" : "chorus");
        for (auto x : run.mono.right)
            ASSERT_EQ (x, 7.0f);
    }
}

} // namespace
