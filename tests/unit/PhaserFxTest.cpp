// The phaser: JUCE's six-stage phaser with the unit's mapping and a half dry, half wet mix.

#include "FxTestSupport.h"
#include "effects/PhaserFx.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;
constexpr int block = 512;

// Level of a sine at `hz` through a freshly reset unit, over 3 to 12 ms: the sweep has barely
// left the centre frequency by then at the slowest rate.
double sineLevel (lv::FxParams p, double hz)
{
    lv::PhaserFx fx;
    activateSettled (fx, rate, block, 1, p);
    StereoSignal s ((int) (0.012 * rate));
    for (int i = 0; i < s.size(); ++i)
        s.left[(size_t) i] = (float) std::sin (twoPi * hz * i / rate);
    processInBlocks (fx, s, 1, block);

    double e = 0.0;
    const int from = (int) (0.003 * rate);
    for (int i = from; i < s.size(); ++i)
        e += (double) s.left[(size_t) i] * s.left[(size_t) i];
    return std::sqrt (2.0 * e / (s.size() - from));
}

double expectedCentre (float p2)
{
    return 400.0 * std::pow (3.75, (double) p2);
}

TEST (PhaserFx, NotchSitsAtTheCentreFrequencyOfP2)
{
    // Six all-pass stages turn by three half-turns at their cutoff, where the half dry signal
    // cancels the wet half. The neighbouring notches lie at 0.27 and 3.7 times the centre, outside
    // the searched range; with the lightest feedback (p1 = 0) the notch stays within 1.5 %.
    for (float p2 : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        const double centre = expectedCentre (p2);
        double lowest = 1.0e9, notchHz = 0.0;
        for (double hz = 0.6 * centre; hz < 1.6 * centre; hz *= 1.004)
        {
            const double level = sineLevel ({ 0.0f, 0.0f, p2 }, hz);
            if (level < lowest)
            {
                lowest = level;
                notchHz = hz;
            }
        }
        EXPECT_NEAR (notchHz / centre, 1.0, 0.03) << "p2 " << p2 << " notch " << notchHz << " Hz";
        EXPECT_LT (lowest, 0.2) << "p2 " << p2;
    }
}

TEST (PhaserFx, DcGainShowsTheFeedbackOfP1)
{
    // At DC every all-pass stage passes the signal unchanged, and JUCE subtracts the fed-back
    // output, so the wet half settles at 1 / (1 + feedback).
    struct Case { float p1, feedback; };
    for (const auto c : { Case { 0.0f, 0.2f }, Case { 0.5f, 0.45f }, Case { 1.0f, 0.7f }, Case { -0.2f, 0.1f } })
    {
        lv::PhaserFx fx;
        activateSettled (fx, rate, block, 2, { 0.0f, c.p1, 0.5f });
        StereoSignal s ((int) (0.5 * rate), 1.0f);
        processInBlocks (fx, s, 2, block);

        const double expected = 0.5 + 0.5 / (1.0 + c.feedback);
        for (size_t i = s.left.size() - 2000; i < s.left.size(); i += 100)
        {
            EXPECT_NEAR (s.left[i], expected, 1.0e-4) << "p1 " << c.p1;
            EXPECT_NEAR (s.right[i], expected, 1.0e-4) << "p1 " << c.p1;
        }
    }
}

TEST (PhaserFx, OutputIsHalfInputAndHalfJuceFullyWetPhaserAtTheSettings)
{
    // A JUCE phaser set by hand to the expected controls, fully wet, gives the processed half.
    struct Controls { float rateHz, depth, centreHz, feedback; };
    struct Case { lv::FxParams p; Controls expected; };
    const Case cases[] = {
        { { 0.0f, 0.0f, 0.0f }, { 0.1f, 0.5f, 400.0f, 0.2f } },
        { { 1.0f, 1.0f, 1.0f }, { 1.5f, 0.9f, 1500.0f, 0.7f } },
        { { 0.5f, 0.5f, 0.5f }, { 0.8f, 0.7f, 774.597f, 0.45f } },
        { { 1.0f, 0.0f, 0.5f }, { 1.5f, 0.5f, 774.597f, 0.2f } },
        { { 0.0f, 1.0f, 0.0f }, { 0.1f, 0.9f, 400.0f, 0.7f } },
    };

    juce::Random random (8);
    for (const auto& c : cases)
    {
        lv::PhaserFx fx;
        activateSettled (fx, rate, block, 2, c.p);

        juce::dsp::Phaser<float> wet;
        wet.prepare ({ rate, (juce::uint32) block, 2 });
        wet.setRate (c.expected.rateHz);
        wet.setDepth (c.expected.depth);
        wet.setCentreFrequency (c.expected.centreHz);
        wet.setFeedback (c.expected.feedback);
        wet.setMix (1.0f);
        wet.reset();

        StereoSignal in ((int) (0.5 * rate));
        fillWhiteNoise (in, random, 0.5f);
        // Within float rounding of the decimal settings.
        EXPECT_LT (worstDifferenceFromHalfWet (fx, wet, in, block), 1.0e-3f) << "p " << c.p.p0 << "," << c.p.p1 << "," << c.p.p2;
    }
}

TEST (PhaserFx, SilenceInGivesSilenceOut)
{
    lv::PhaserFx fx;
    activate (fx, rate, block, 2, { 1.0f, 1.0f, 1.0f });

    const auto quiet = processSilence (fx, 2, (int) (0.5 * rate), block);
    EXPECT_EQ (peakAbs (quiet.left), 0.0f);
    EXPECT_EQ (peakAbs (quiet.right), 0.0f);

    // Reset clears the filter states and the fed-back output.
    const auto after = silenceAfterReset (fx, 2, block, (int) (0.1 * rate), (int) (0.2 * rate), 2);
    EXPECT_EQ (peakAbs (after.left), 0.0f);
    EXPECT_EQ (peakAbs (after.right), 0.0f);
}

TEST (PhaserFx, OneChannelIsProcessedAsAOneChannelBlock)
{
    const lv::FxParams p { 0.7f, 0.6f, 0.8f };
    lv::PhaserFx stereo, mono;
    activate (stereo, rate, block, 2, p);
    activate (mono, rate, block, 1, p);

    juce::Random random (4);
    StereoSignal input ((int) (0.3 * rate));
    fillWhiteNoise (input, random);
    const auto run = runMonoAndStereo (mono, stereo, input, 7.0f, block);

    // Channel 0 sounds as the left of a stereo phaser; the channel 1 pointer is untouched.
    EXPECT_EQ (run.stereo.left, run.mono.left);
    for (auto x : run.mono.right)
        ASSERT_EQ (x, 7.0f);
}

} // namespace
