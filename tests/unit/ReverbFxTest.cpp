// The reverbs: JUCE's reverb with no dry path, three kinds told apart by room size and damping.

#include "FxTestSupport.h"
#include "effects/ReverbFx.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

constexpr double rate = 48000.0;
constexpr int block = 512;

// JUCE's 10 ms parameter ramps have settled after this much silence.
constexpr double settleSeconds = 0.05;

StereoSignal impulse (double seconds)
{
    StereoSignal s ((int) (seconds * rate));
    s.left[0] = 1.0f;
    s.right[0] = 1.0f;
    return s;
}

StereoSignal impulseResponse (lv::ReverbFx& fx, int numChannels, double seconds)
{
    StereoSignal s = impulse (seconds);
    processInBlocks (fx, s, numChannels, block);
    return s;
}

double energy (const std::vector<float>& v, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < v.size(); ++i)
        e += (double) v[i] * v[i];
    return e;
}

TEST (ReverbFx, SettingsMoveOnlyRoomSizeAndDampingPerKind)
{
    struct Case { int kind; lv::FxParams p; float roomSize, damping, width; };
    const Case cases[] = {
        { 0, { 0.0f, 0.0f, 0.0f }, 0.3f, 0.3f, 0.7f },
        { 0, { 1.0f, 1.0f, 1.0f }, 0.5f, 0.6f, 1.0f },
        { 0, { 0.5f, 0.5f, 0.5f }, 0.4f, 0.45f, 0.85f },
        { 1, { 0.0f, 0.0f, 0.0f }, 0.6f, 0.1f, 0.7f },
        { 1, { 1.0f, 1.0f, 1.0f }, 0.75f, 0.3f, 1.0f },
        { 1, { 0.5f, 0.5f, 0.5f }, 0.675f, 0.2f, 0.85f },
        { 2, { 0.0f, 0.0f, 0.0f }, 0.85f, 0.3f, 0.7f },
        { 2, { 1.0f, 1.0f, 1.0f }, 0.95f, 0.6f, 1.0f },
        { 2, { 0.5f, 0.5f, 0.5f }, 0.9f, 0.45f, 0.85f },
        // Restored settings outside 0..1 extrapolate; an unknown kind takes the hall's ranges.
        { 0, { -0.5f, 2.0f, -1.0f }, 0.2f, 0.9f, 0.4f },
        { 7, { 0.0f, 1.0f, 0.5f }, 0.85f, 0.6f, 0.85f },
    };

    for (const auto& c : cases)
    {
        lv::ReverbFx fx (c.kind);
        fx.prepare (rate, block, 2);
        fx.reset();
        fx.setParams (c.p);

        const auto& r = fx.reverb.getParameters();
        const auto where = ::testing::Message() << "kind " << c.kind << " p " << c.p.p0 << "," << c.p.p1 << "," << c.p.p2;
        EXPECT_FLOAT_EQ (r.roomSize, c.roomSize) << where;
        EXPECT_FLOAT_EQ (r.damping, c.damping) << where;
        EXPECT_FLOAT_EQ (r.width, c.width) << where;
        EXPECT_EQ (r.wetLevel, 0.5f) << where;
        EXPECT_EQ (r.dryLevel, 0.0f) << where;
        EXPECT_EQ (r.freezeMode, 0.0f) << where;
        EXPECT_TRUE (fx.reverb.isEnabled()) << where;
    }
}

// Also on the first activation after construction, where JUCE's reverb would start from its own
// default dry level and only ramp to the unit's 0.
TEST (ReverbFx, ImpulseGivesNoDirectSoundOnlyReverberation)
{
    for (int kind = 0; kind <= 2; ++kind)
        for (int numChannels = 1; numChannels <= 2; ++numChannels)
            for (const bool fresh : { true, false })
            {
                const auto where = testing::Message() << "kind " << kind << " channels " << numChannels
                                                      << (fresh ? " first activation" : " settled");
                lv::ReverbFx fx (kind);
                if (fresh)
                    activate (fx, rate, block, numChannels, { 0.5f, 0.5f, 0.5f });
                else
                    activateSettled (fx, rate, block, numChannels, { 0.5f, 0.5f, 0.5f }, settleSeconds);
                const auto s = impulseResponse (fx, numChannels, 0.5);

                // The shortest comb is about 25 ms long: nothing at all may come out before it.
                const size_t twentyMs = (size_t) (0.02 * rate);
                EXPECT_EQ (peakAbs (std::vector<float> (s.left.begin(), s.left.begin() + (long) twentyMs)), 0.0f) << where;
                EXPECT_GT (peakAbs (s.left, twentyMs), 0.01f) << where;
            }
}

// JUCE's reverb sizes its lines from the rate: at very low rates they would be empty (a
// division by zero), at absurdly high ones the sizes overflow. Every normal rate is JUCE's own
// reverb as it is.
TEST (ReverbFx, AnyRateFromOneHertzUp)
{
    for (const double r : { 1.0, 20.0, 100.0, 150.0, 195.0, 196.0, 22050.0, 44100.0, 96000.0, 192000.0, 5.0e6 })
        for (int kind = 0; kind <= 2; ++kind)
        {
            const auto where = testing::Message() << r << " Hz, kind " << kind;
            lv::ReverbFx fx (kind);
            activateSettled (fx, r, block, 2, { 0.5f, 0.5f, 0.5f }, settleSeconds);
            StereoSignal s ((int) std::min (r, 50000.0) + block);
            s.left[0] = s.right[0] = 1.0f;
            processInBlocks (fx, s, 2, block);
            EXPECT_TRUE (allFinite (s.left) && allFinite (s.right)) << where;
            EXPECT_GT (peakAbs (s.left), 0.0f) << where;

            if (r < 196.0 || r > 1.3e6)
                continue;
            juce::dsp::Reverb plain;
            plain.prepare ({ r, (juce::uint32) block, 2 });
            plain.setParameters (fx.reverb.getParameters());
            const auto runPlain = [&plain] (StereoSignal& signal) {
                for (int start = 0; start < signal.size(); start += block)
                {
                    float* ch[2] = { signal.left.data() + start, signal.right.data() + start };
                    juce::dsp::AudioBlock<float> b (ch, 2, (size_t) std::min (block, signal.size() - start));
                    plain.process (juce::dsp::ProcessContextReplacing<float> (b));
                }
            };
            StereoSignal settle ((int) (settleSeconds * r)), expected (s.size());
            runPlain (settle);
            plain.reset();
            expected.left[0] = expected.right[0] = 1.0f;
            runPlain (expected);
            EXPECT_EQ (s.left, expected.left) << where;
            EXPECT_EQ (s.right, expected.right) << where;
        }
}

// Restored settings far outside 0..1 may drive the reverb unstable (no loop of it depends on a
// setting, so a block still costs what a normal one does); after a reset and normal settings the
// unit sounds exactly as a new one.
TEST (ReverbFx, HugeSettingsLeaveNothingBehindAfterReset)
{
    const float huge[] = { 1.0e6f, -1.0e6f, 1.0e30f, -1.0e30f, 3.0e38f, -3.0e38f };
    const lv::FxParams normal { 0.5f, 0.5f, 0.5f };

    for (int kind = 0; kind <= 2; ++kind)
    {
        lv::ReverbFx reference (kind);
        activateSettled (reference, rate, block, 2, normal, settleSeconds);
        const auto expected = impulseResponse (reference, 2, 0.5);

        for (int setting = 0; setting < 3; ++setting)
            for (const float value : huge)
            {
                const auto where = testing::Message() << "kind " << kind << " p" << setting << " = " << value;
                lv::FxParams p = normal;
                (setting == 0 ? p.p0 : setting == 1 ? p.p1 : p.p2) = value;

                lv::ReverbFx fx (kind);
                activate (fx, rate, block, 2, p);
                juce::Random noise (3);
                runNoiseThenReset (fx, 2, (int) (0.2 * rate), block, noise);

                fx.setParams (normal);
                processSilence (fx, 2, (int) (settleSeconds * rate), block);
                fx.reset();
                const auto s = impulseResponse (fx, 2, 0.5);
                EXPECT_EQ (s.left, expected.left) << where;
                EXPECT_EQ (s.right, expected.right) << where;
            }
    }
}

TEST (ReverbFx, TailDecaysToSilenceAndResetClearsIt)
{
    // The longest, least damped setting of each kind still dies away: freeze is never on.
    // JUCE's reverb ends in a dead band of its own rounding, about 120 dB under a unit impulse,
    // rather than at exact zero, so "silence" is 100 dB down here.
    for (int kind = 0; kind <= 2; ++kind)
    {
        lv::ReverbFx fx (kind);
        activateSettled (fx, rate, block, 2, { 1.0f, 0.0f, 1.0f }, settleSeconds);
        const auto s = impulseResponse (fx, 2, 12.0);

        // Quarter-second windows lose energy steadily until the tail reaches that floor.
        const size_t second = (size_t) rate, quarter = second / 4;
        for (size_t from = quarter; from + quarter <= s.left.size(); from += quarter)
        {
            if (peakAbs (std::vector<float> (s.left.begin() + (long) (from - quarter), s.left.begin() + (long) from)) < 1.0e-5f)
                break;
            EXPECT_LT (energy (s.left, from, from + quarter), energy (s.left, from - quarter, from))
                << "kind " << kind << " at " << (double) from / rate << " s";
        }
        EXPECT_LT (peakAbs (s.left, s.left.size() - 2 * second), 1.0e-5f) << "kind " << kind;
        EXPECT_LT (peakAbs (s.right, s.right.size() - 2 * second), 1.0e-5f) << "kind " << kind;

        // A ringing tail is gone after reset: silence in gives exact silence out.
        const auto quiet = silenceAfterReset (fx, 2, block, (int) (0.2 * rate), (int) (0.5 * rate), kind);
        EXPECT_EQ (peakAbs (quiet.left), 0.0f) << "kind " << kind;
        EXPECT_EQ (peakAbs (quiet.right), 0.0f) << "kind " << kind;
    }
}

TEST (ReverbFx, LargerKindsRingLonger)
{
    // Same settings, measured: the hall's tail outlasts the plate's, the plate's the room's.
    double late[3] {};
    for (int kind = 0; kind <= 2; ++kind)
    {
        lv::ReverbFx fx (kind);
        activateSettled (fx, rate, block, 2, { 0.5f, 0.5f, 0.5f }, settleSeconds);
        const auto s = impulseResponse (fx, 2, 2.0);
        late[kind] = energy (s.left, (size_t) rate, s.left.size()) / energy (s.left, 0, (size_t) rate);
    }
    EXPECT_LT (late[0], late[1]);
    EXPECT_LT (late[1], late[2]);
}

TEST (ReverbFx, OneChannelRunsTheMonoReverbOnChannelZeroOnly)
{
    const lv::FxParams fullWidth { 0.5f, 0.5f, 1.0f };

    lv::ReverbFx stereo (0), mono (0);
    activateSettled (stereo, rate, block, 2, fullWidth, settleSeconds);
    activateSettled (mono, rate, block, 1, fullWidth, settleSeconds);
    const auto run = runMonoAndStereo (mono, stereo, impulse (0.5), 7.0f, block);

    // The channel 1 pointer is not touched.
    for (auto x : run.mono.right)
        ASSERT_EQ (x, 7.0f);

    // The mono reverb feeds its input once where the stereo one feeds the sum of both
    // channels, so at full width a dual-mono impulse gives twice the mono response on the left.
    float worst = 0.0f;
    for (size_t i = 0; i < run.mono.left.size(); ++i)
        worst = std::max (worst, std::abs (run.mono.left[i] - 0.5f * run.stereo.left[i]));
    EXPECT_LT (worst, 1.0e-6f);
    EXPECT_GT (peakAbs (run.mono.left), 0.01f);

    // Channel 1's lines were left silent: at full width the right output of the stereo
    // reverb comes from them alone.
    const auto after = processSilence (mono, 2, (int) (0.2 * rate), block);
    EXPECT_GT (peakAbs (after.left), 1.0e-4f);
    EXPECT_EQ (peakAbs (after.right), 0.0f);
}

} // namespace
