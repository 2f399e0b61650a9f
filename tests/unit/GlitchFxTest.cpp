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

float largestStep (const std::vector<float>& v)
{
    float m = 0.0f;
    for (size_t i = 1; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i] - v[i - 1]));
    return m;
}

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

        // Ones for a slice, then silence: the repeat of the ones fades in over the silence from
        // gain 0 at the boundary, so the output first leaves the input one sample after it.
        StereoSignal s (c.expected + 10);
        std::fill (s.left.begin(), s.left.begin() + c.expected, 1.0f);
        const auto in = s.left;
        runAtTempo (fx, s, 2, 512, c.bpm);
        int firstChange = -1;
        for (int i = 0; i < s.size() && firstChange < 0; ++i)
            if (s.left[(size_t) i] != in[(size_t) i])
                firstChange = i - 1;
        EXPECT_EQ (firstChange, c.expected);
    }
}

// The output the unit must give for `in`, replayed on a second generator with the unit's seed:
// recorded slices pass unchanged, and after each one draws a float and, when it repeats, a
// count; each repeat plays the slice with fades at both ends. Where a repeat meets live audio
// (the start of the first repeat, the end of the last) the input crossfades with it over the
// fade; elsewhere the repeats are as they always were.
struct GlitchReplay
{
    std::vector<float> left, right;
    int countOf[4] {};
    juce::Random generator;
};

int mismatches (const StereoSignal& out, const GlitchReplay& expected)
{
    int n = 0;
    for (size_t i = 0; i < out.left.size(); ++i)
        n += (out.left[i] != expected.left[i] || out.right[i] != expected.right[i]) ? 1 : 0;
    return n;
}

GlitchReplay replayGlitch (const StereoSignal& in, int L, int fade, float probability, bool backwards, juce::int64 seed)
{
    GlitchReplay r { in.left, in.right, {}, juce::Random (seed) };
    int start = 0;
    while (start + L <= in.size())
    {
        const int slice = start;
        start += L;
        const float draw = r.generator.nextFloat();
        const int repeats = probability > draw ? r.generator.nextInt (3) + 1 : 0;
        ++r.countOf[repeats];

        for (int k = 0; k < repeats && start < in.size(); ++k, start += L)
            for (int p = 0; p < L && start + p < in.size(); ++p)
            {
                const auto at = (size_t) (start + p), from = (size_t) (slice + (backwards ? L - 1 - p : p));
                const float g = expectedEdgeFade (p, L, fade);
                const bool ramp = (k == 0 && p < fade) || (k == repeats - 1 && p > L - fade);
                const float live = ramp ? 1.0f - g : 0.0f;
                r.left[at] = ramp ? g * in.left[from] + live * in.left[at] : g * in.left[from];
                r.right[at] = ramp ? g * in.right[from] + live * in.right[at] : g * in.right[from];
            }
    }
    return r;
}

// Draw order, draws, recording, slice lengths and every sample outside the crossfades are what
// the unit has always given; the table's seeds reach every repeat count, forwards and backwards.
TEST (GlitchFx, RepeatDecisionsFollowTheDrawRule)
{
    struct Case { float p0; float probability; float p1; float p2; int sliceLength; juce::int64 seed; };
    const Case cases[] = { { 1.0f, 0.7f, 1.0f, 0.2f, 2756, 42 }, { 0.0f, 0.3f, 1.0f, 0.2f, 2756, 1234567 },
                           { 0.5f, 0.5f, 0.0f, 0.2f, 5512, 99 }, { 1.0f, 0.7f, 1.0f, 0.9f, 2756, 42 } };
    const int fade = 88;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p0 " << c.p0 << " p2 " << c.p2 << " seed " << c.seed);
        lv::GlitchFx fx;
        prepareAtTempo (fx, 44100.0, 120.0, { c.p0, c.p1, c.p2 });
        fx.random.setSeed (c.seed);

        juce::Random noise (17);
        StereoSignal in (120 * c.sliceLength + 31);
        fillWhiteNoise (in, noise);
        StereoSignal out = in;
        runAtTempo (fx, out, 2, 512, 120.0);
        auto expected = replayGlitch (in, c.sliceLength, fade, c.probability, c.p2 > 0.7f, c.seed);

        EXPECT_EQ (mismatches (out, expected), 0);
        for (int repeats = 0; repeats <= 3; ++repeats)
            EXPECT_GT (expected.countOf[repeats], 0) << repeats << " repeats never drawn";
        // Both generators are at the same point: the next draws agree.
        EXPECT_EQ (fx.random.nextInt (1 << 30), expected.generator.nextInt (1 << 30));
    }
}

// A 73 Hz full-scale sine through one to three repeats, forwards and backwards: the largest step
// between neighbouring output samples stays near the sine's own, so no transition clicks. A
// 2 ms crossfade between two opposite full-scale signals alone is about 3.2 times the step.
TEST (GlitchFx, NoClickWhereRepeatsMeetLiveAudio)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const bool backwards : { false, true })
            for (int repeats = 1; repeats <= 3; ++repeats)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, " << repeats << " repeat(s)" << (backwards ? " backwards" : ""));

                // A seed whose first recorded slice is repeated exactly `repeats` times.
                juce::int64 seed = 1;
                for (;; ++seed)
                {
                    juce::Random r (seed);
                    r.nextFloat();
                    if (r.nextInt (3) + 1 == repeats)
                        break;
                }

                lv::GlitchFx fx;
                prepareAtTempo (fx, rate, 120.0, { alwaysRepeat, 0.0f, backwards ? 1.0f : 0.0f });
                fx.random.setSeed (seed);
                const int L = fx.sliceLength;

                StereoSignal s ((repeats + 2) * L);
                for (int i = 0; i < s.size(); ++i)
                    s.left[(size_t) i] = s.right[(size_t) i] = (float) std::sin (twoPi * 73.0 * i / rate);
                const auto sineStep = largestStep (s.left);
                runAtTempo (fx, s, 2, 512, 120.0);

                const auto ratio = largestStep (s.left) / sineStep;
                std::printf ("glitch %.0f Hz %s %d repeat(s): largest step %.2f times the sine's\n", rate,
                             backwards ? "backwards" : "forwards", repeats, ratio);
                EXPECT_LT (ratio, 4.0f);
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
        fx.random.setSeed (3);
        const int L = fx.sliceLength;
        ASSERT_EQ (L, 3000);

        juce::Random noise (23);
        StereoSignal in (5 * L);
        fillWhiteNoise (in, noise);
        StereoSignal out = in;
        runAtTempo (fx, out, 2, 512, 120.0);

        const auto expected = replayGlitch (in, L, 96, 4.3f, c.backwards, 3);
        EXPECT_EQ (mismatches (out, expected), 0);
        // The first repeat, mid-slice: the slice itself, in the expected direction.
        EXPECT_EQ (out.left[(size_t) (L + L / 2)], in.left[(size_t) (c.backwards ? L - 1 - L / 2 : L / 2)]);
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

// Restored settings far outside 0..1, absurd tempos and rates far below any host's: the pieces
// stay inside the arrays and the output is made of the input alone. No loop depends on a setting.
TEST (GlitchFx, HostileSettingsTemposAndRates)
{
    struct Case { double sampleRate; double bpm; lv::FxParams p; };
    std::vector<Case> cases;
    for (const float v : { 1.0e6f, -1.0e6f, 1.0e30f, -1.0e30f, 3.0e38f, -3.0e38f })
        for (const lv::FxParams p : { lv::FxParams { v, 0.5f, 0.5f }, lv::FxParams { alwaysRepeat, v, v } })
            cases.push_back ({ 44100.0, 120.0, p });
    for (const double bpm : { 1.0e6, 1.0e30, 3.0e38, HUGE_VAL, -HUGE_VAL, 1.0e-300 })
        cases.push_back ({ 44100.0, bpm, { alwaysRepeat, 1.0f, 1.0f } });
    for (const double r : { 1.0, 20.0, 150.0, 255.0 })
        cases.push_back ({ r, 120.0, { alwaysRepeat, 0.0f, 1.0f } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.bpm << " bpm, p " << c.p.p0 << " " << c.p.p1 << " " << c.p.p2);
        lv::GlitchFx fx;
        prepareAtTempo (fx, c.sampleRate, c.bpm, c.p);
        juce::Random noise (9);
        StereoSignal s ((int) c.sampleRate + 2000);
        fillWhiteNoise (s, noise);
        for (int start = 0; start < s.size(); start += 512)
        {
            runAtTempo (fx, s, 2, 512, c.bpm, start, std::min (start + 512, s.size()));
            ASSERT_GE (fx.sliceLength, 1);
            ASSERT_LT (fx.sliceLength, fx.capacity);
            ASSERT_LT (fx.pos, fx.sliceLength);
        }
        EXPECT_LE (std::max (peakAbs (s.left), peakAbs (s.right)), 1.0f);
    }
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
