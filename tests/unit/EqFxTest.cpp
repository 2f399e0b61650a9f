// The equaliser band: which shape p0 picks, how far p2 boosts or cuts, and that both channels
// run their own filter without disturbing each other.

#include "FxTestSupport.h"
#include "effects/EqFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;

// Steady-state gain of the band at a frequency, measured on channel 0 by running a sine through
// the unit and projecting the settled output onto the sine and cosine. DC and Nyquist use a
// constant and an alternating signal, whose responses are the shelves' exact end gains.
float measuredGain (const lv::FxParams& params, double frequency)
{
    lv::EqFx fx;
    activate (fx, rate, 512, 1, params);

    const int settle = 16384, window = 32768;
    StereoSignal s (settle + window);
    for (int i = 0; i < s.size(); ++i)
        s.left[(size_t) i] = (float) std::cos (twoPi * frequency / rate * i);
    processInBlocks (fx, s, 1, 512);

    if (frequency == 0.0 || frequency == rate * 0.5)
        return std::abs (s.left.back());

    double re = 0.0, im = 0.0;
    for (int i = settle; i < s.size(); ++i)
    {
        const double w = twoPi * frequency / rate * i;
        re += s.left[(size_t) i] * std::cos (w);
        im += s.left[(size_t) i] * std::sin (w);
    }
    return (float) (2.0 * std::hypot (re, im) / window);
}

float toDb (float gain) { return 20.0f * std::log10 (gain); }

TEST (EqFx, P0PicksLowShelfPeakOrHighShelf)
{
    enum Shape { lowShelf, peak, highShelf };
    struct Case { float p0; Shape shape; };
    const Case cases[] = {
        { 0.0f, lowShelf }, { 0.3299f, lowShelf },
        { 0.33f, peak }, { 0.5f, peak }, { 0.6599f, peak },
        { 0.66f, highShelf }, { 1.0f, highShelf },
        { -0.5f, lowShelf }, { 1.5f, highShelf }, // extrapolated settings still pick an end band
    };

    const float boost = 2.8183829f; // +9 dB at p2 = 1
    const double peakCentre = 1118.034; // 250 * 20^0.5

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p0 " << c.p0);
        const lv::FxParams params { c.p0, 0.5f, 1.0f };

        const float dc = measuredGain (params, 0.0);
        const float centre = measuredGain (params, peakCentre);
        const float nyquist = measuredGain (params, rate * 0.5);

        // A low shelf lifts DC by the full gain and leaves Nyquist; a high shelf the reverse; a
        // peak leaves both ends and lifts its centre.
        EXPECT_NEAR (dc, c.shape == lowShelf ? boost : 1.0f, 2e-3f);
        EXPECT_NEAR (nyquist, c.shape == highShelf ? boost : 1.0f, 2e-3f);
        if (c.shape == peak)
            EXPECT_NEAR (centre, boost, 5e-3f);
        else
            EXPECT_LT (centre, 1.5f);
    }
}

TEST (EqFx, GainJumpsFromCutToBoostAtHalfway)
{
    // Measured at Nyquist through the high shelf, where its response is exactly the band gain.
    struct Case { float p2; float db; };
    const Case cases[] = {
        { 0.0f, -9.0f }, { 0.25f, -6.0f }, { 0.49f, -3.12f }, { 0.4999f, -3.0012f },
        { 0.5f, 3.0f }, { 0.75f, 6.0f }, { 1.0f, 9.0f },
        { -0.5f, -15.0f }, { 1.5f, 15.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p2 " << c.p2);
        EXPECT_NEAR (toDb (measuredGain ({ 1.0f, 0.5f, c.p2 }, rate * 0.5)), c.db, 0.005f);
    }
}

TEST (EqFx, P1MovesTheBandFrequency)
{
    // At the peak's centre the gain is the full band gain; an octave away it is well below.
    struct Case { float p1; double centre; };
    const Case cases[] = { { 0.0f, 250.0 }, { 0.5f, 1118.034 }, { 1.0f, 5000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p1 " << c.p1);
        const lv::FxParams params { 0.5f, c.p1, 1.0f };
        EXPECT_NEAR (toDb (measuredGain (params, c.centre)), 9.0f, 0.02f);
        EXPECT_LT (toDb (measuredGain (params, c.centre * 2.0)), 6.0f);
        EXPECT_LT (toDb (measuredGain (params, c.centre * 0.5)), 6.0f);
    }
}

TEST (EqFx, NewSettingsKeepTheFilterState)
{
    // A settled DC level through the low shelf: re-sending the settings must not restart the
    // filter, or the next output would jump back to a transient.
    lv::EqFx fx;
    const lv::FxParams params { 0.0f, 0.5f, 1.0f };
    activate (fx, rate, 512, 2, params);

    StereoSignal s (8192, 1.0f);
    processInBlocks (fx, s, 2, 512);
    const float settled = s.left.back();
    ASSERT_NEAR (settled, 2.8183829f, 1e-3f);

    fx.setParams (params);
    StereoSignal next (1, 1.0f);
    fx.process (next.pointers(), 2, 1);
    EXPECT_NEAR (next.left[0], settled, 1e-5f);
    EXPECT_NEAR (next.right[0], settled, 1e-5f);
}

TEST (EqFx, SilenceStaysSilent)
{
    lv::EqFx fx;
    activate (fx, rate, 512, 2, { 0.5f, 0.5f, 1.0f });

    const auto s = processSilence (fx, 2, 4096, 512);
    EXPECT_EQ (peakAbs (s.left), 0.0f);
    EXPECT_EQ (peakAbs (s.right), 0.0f);
}

TEST (EqFx, MonoTouchesOnlyChannelZeroState)
{
    // Two units fed the same stereo material, one of them with a mono block in between: channel
    // 1 must continue exactly as in the unit that never saw the mono block.
    juce::Random random (7);
    StereoSignal first (1000), mono (700), last (1000);
    fillWhiteNoise (first, random);
    fillWhiteNoise (mono, random);
    fillWhiteNoise (last, random);

    lv::EqFx a, b;
    for (auto* fx : { &a, &b })
        activate (*fx, rate, 1024, 2, { 0.0f, 0.2f, 0.9f });

    auto firstA = first, firstB = first, lastA = last, lastB = last;
    processInBlocks (a, firstA, 2, 256);
    processInBlocks (b, firstB, 2, 256);

    const float marker = 0.25f;
    std::fill (mono.right.begin(), mono.right.end(), marker);
    processInBlocks (a, mono, 1, 256);
    EXPECT_EQ (peakAbs (mono.right), marker);
    EXPECT_EQ (*std::min_element (mono.right.begin(), mono.right.end()), marker);

    processInBlocks (a, lastA, 2, 256);
    processInBlocks (b, lastB, 2, 256);
    EXPECT_EQ (lastA.right, lastB.right);
    EXPECT_NE (lastA.left, lastB.left); // channel 0 did run through the mono block
}

} // namespace
