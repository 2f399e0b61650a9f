// Glitch: transparent while recording, repeat decisions drawn in a fixed order from the unit's
// own generator, forwards or backwards repeats with short fades, tempo-synced slices.

#include "FxTestSupport.h"
#include "effects/GlitchFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

// p0 far above 1 makes the chance exceed every draw, so every recorded slice repeats.
constexpr float alwaysRepeat = 10.0f;
// p0 far below 0 makes the chance negative: nothing ever repeats.
constexpr float neverRepeat = -10.0f;

TEST (GlitchFx, RecordingPassesTheInputBitForBit)
{
    const lv::FxParams settings[] = { { neverRepeat, 0.0f, 0.0f }, { neverRepeat, 1.0f, 1.0f },
                                      { neverRepeat, 0.4f, 0.9f } };
    for (const auto& p : settings)
    {
        lv::GlitchFx fx;
        prepareAtTempo (fx, 44100.0, 120.0, p);
        juce::Random noise (5);
        StereoSignal in (44100);
        fillWhiteNoise (in, noise);
        StereoSignal out = in;
        runAtTempo (fx, out, 2, 512, 120.0);
        EXPECT_EQ (out.left, in.left);
        EXPECT_EQ (out.right, in.right);
        EXPECT_EQ (fx.repeatsLeft, 0);
    }
}

TEST (GlitchFx, SliceLengthFollowsDivisionAndTempo)
{
    struct Case { double sampleRate; double bpm; float p1; int expected; };
    const Case cases[] = {
        { 44100.0, 120.0, 0.0f,   5512 },   // sixteenths
        { 44100.0, 120.0, 1.0f,   2756 },   // thirty-seconds
        { 44100.0, 120.0, 0.4999f, 5512 },
        { 44100.0, 120.0, 0.5f,   2756 },   // the threshold belongs to the upper branch
        { 44100.0, 120.0, -2.0f,  5512 },
        { 48000.0, 120.0, 0.0f,   6000 },
        { 44100.0, 90.0,  1.0f,   3675 },
        { 44100.0, 20.5,  0.0f,  32268 },   // 20.5 bpm stays
        { 44100.0, 20.0,  0.0f,   5512 },   // 20 bpm is taken as 120
        { 44100.0, std::nan (""), 0.0f, 5512 },
        { 44100.0, 2000.0, 1.0f,   256 },   // floor of 256 samples
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.sampleRate << " bpm " << c.bpm << " p1 " << c.p1);
        lv::GlitchFx fx;
        prepareAtTempo (fx, c.sampleRate, c.bpm, { alwaysRepeat, c.p1, 0.0f });
        EXPECT_EQ (fx.capacity, (int) c.sampleRate + 1);
        EXPECT_EQ (fx.sliceLength, c.expected);

        // A constant input comes back unchanged until the first repeat starts at gain 0.
        StereoSignal s (c.expected + 10, 1.0f);
        runAtTempo (fx, s, 2, 512, c.bpm);
        int firstChange = -1;
        for (int i = 0; i < s.size() && firstChange < 0; ++i)
            if (s.left[(size_t) i] != 1.0f)
                firstChange = i;
        EXPECT_EQ (firstChange, c.expected);
    }
}

// Replays the unit's decisions on a second generator with the same seed: one float per
// recorded slice, a repeat count only when it repeats, nothing at the end of a repeat.
TEST (GlitchFx, RepeatDecisionsFollowTheDrawRule)
{
    struct Case { float p0; float probability; float p1; int sliceLength; juce::int64 seed; };
    const Case cases[] = { { 1.0f, 0.7f, 1.0f, 2756, 42 }, { 0.0f, 0.3f, 1.0f, 2756, 1234567 },
                           { 0.5f, 0.5f, 0.0f, 5512, 99 } };
    const int fade = 88;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p0 " << c.p0 << " seed " << c.seed);
        lv::GlitchFx fx;
        prepareAtTempo (fx, 44100.0, 120.0, { c.p0, c.p1, 0.2f });
        fx.random.setSeed (c.seed);
        juce::Random replay (c.seed);

        const int L = c.sliceLength;
        juce::Random noise (17);
        StereoSignal in (120 * L + 31);
        fillWhiteNoise (in, noise);
        StereoSignal out = in;
        runAtTempo (fx, out, 2, 512, 120.0);

        int countOf[4] = {};
        int mismatches = 0;
        int start = 0;
        while (start + L <= out.size())
        {
            // A recorded slice passes unchanged.
            for (int p = 0; p < L; ++p)
                if (out.left[(size_t) (start + p)] != in.left[(size_t) (start + p)]
                    || out.right[(size_t) (start + p)] != in.right[(size_t) (start + p)])
                    ++mismatches;

            const int slice = start;
            start += L;

            const float r = replay.nextFloat();
            const int repeats = c.probability > r ? replay.nextInt (3) + 1 : 0;
            ++countOf[repeats];

            // Each repeat plays the same recorded samples with the same fades.
            for (int k = 0; k < repeats && start + L <= out.size(); ++k, start += L)
                for (int p = 0; p < L; ++p)
                {
                    const float g = expectedEdgeFade (p, L, fade);
                    if (out.left[(size_t) (start + p)] != g * in.left[(size_t) (slice + p)]
                        || out.right[(size_t) (start + p)] != g * in.right[(size_t) (slice + p)])
                        ++mismatches;
                }
        }

        EXPECT_EQ (mismatches, 0);
        // The seeds are chosen so that every branch of the rule is exercised.
        EXPECT_GT (countOf[0], 0);
        EXPECT_GT (countOf[1], 0);
        EXPECT_GT (countOf[2], 0);
        EXPECT_GT (countOf[3], 0);
        // Both generators must be at the same point: the next draws agree.
        EXPECT_EQ (fx.random.nextInt (1 << 30), replay.nextInt (1 << 30));
    }
}

TEST (GlitchFx, RepeatsPlayForwardsUpToSevenTenthsAndBackwardsAbove)
{
    struct Case { float p2; bool backwards; };
    const Case cases[] = { { 0.7f, false }, { 0.0f, false }, { 0.70001f, true }, { 1.0f, true }, { 5.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p2 " << c.p2);
        lv::GlitchFx fx;
        prepareAtTempo (fx, 48000.0, 120.0, { alwaysRepeat, 1.0f, c.p2 });
        const int L = fx.sliceLength, fade = 96;
        ASSERT_EQ (L, 3000);

        juce::Random noise (23);
        StereoSignal in (2 * L);
        fillWhiteNoise (in, noise);
        StereoSignal out = in;
        runAtTempo (fx, out, 2, 512, 120.0);

        int mismatches = 0;
        for (int p = 0; p < L; ++p)
        {
            const size_t src = (size_t) (c.backwards ? L - 1 - p : p);
            const float g = expectedEdgeFade (p, L, fade);
            if (out.left[(size_t) (L + p)] != g * in.left[src] || out.right[(size_t) (L + p)] != g * in.right[src])
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0);
        EXPECT_EQ (out.left[(size_t) L], 0.0f);
        const size_t lastSource = c.backwards ? 0 : (size_t) (L - 1);
        EXPECT_EQ (out.left[(size_t) (2 * L - 1)], (1.0f / (float) fade) * in.left[lastSource]);
    }
}

TEST (GlitchFx, ResetEndsARepeat)
{
    lv::GlitchFx fx;
    prepareAtTempo (fx, 44100.0, 120.0, { alwaysRepeat, 0.0f, 0.0f });
    StereoSignal s (5512 + 700, 0.5f);
    runAtTempo (fx, s, 2, 512, 120.0);
    ASSERT_GT (fx.repeatsLeft, 0);

    fx.reset();
    EXPECT_EQ (fx.repeatsLeft, 0);
    EXPECT_EQ (fx.pos, 0);

    juce::Random noise (8);
    StereoSignal in (1000);
    fillWhiteNoise (in, noise);
    StereoSignal out = in;
    runAtTempo (fx, out, 2, 512, 120.0);
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
    EXPECT_EQ (fx.buffers[0][999], in.left[999]);
}

// A new tempo must not change a slice that is being repeated; it applies where recording resumes.
TEST (GlitchFx, TempoChangeWaitsUntilRecordingResumes)
{
    lv::GlitchFx fx;
    prepareAtTempo (fx, 44100.0, 120.0, { alwaysRepeat, 0.0f, 0.0f });
    fx.random.setSeed (1);
    StereoSignal s (1);

    bool changedOnlyWhereRecordingResumes = true;
    int changes = 0;
    for (int i = 0; i < 200000; ++i)
    {
        const int before = fx.sliceLength;
        const double bpm = i < 3000 ? 120.0 : 60.0;
        fx.setBpm (bpm);
        float* ch[2] = { s.left.data(), s.right.data() };
        fx.process (ch, 2, 1);
        if (fx.sliceLength != before)
        {
            ++changes;
            if (fx.pos != 0 || fx.repeatsLeft != 0)
                changedOnlyWhereRecordingResumes = false;
        }
        if (i == 5510)
        {
            EXPECT_EQ (fx.sliceLength, 5512);
        }
    }
    EXPECT_TRUE (changedOnlyWhereRecordingResumes);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (fx.sliceLength, 11025);
}

TEST (GlitchFx, MonoTouchesOnlyChannelZeroState)
{
    lv::GlitchFx mono, stereo;
    prepareAtTempo (mono, 44100.0, 120.0, { alwaysRepeat, 1.0f, 1.0f });
    prepareAtTempo (stereo, 44100.0, 120.0, { alwaysRepeat, 1.0f, 1.0f });
    mono.random.setSeed (77);
    stereo.random.setSeed (77);
    std::fill (mono.buffers[1].begin(), mono.buffers[1].end(), 0.125f);

    juce::Random noise (4);
    StereoSignal input (20 * 2756);
    fillWhiteNoise (input, noise);
    const auto run = runMonoAndStereoAtTempo (mono, stereo, input, 512, 120.0);

    EXPECT_EQ (run.mono.left, run.stereo.left);
    EXPECT_EQ (run.mono.right, input.right);
    EXPECT_EQ (std::count (mono.buffers[1].begin(), mono.buffers[1].end(), 0.125f), mono.capacity);
}

} // namespace
