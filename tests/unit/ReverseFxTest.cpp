// Reverse delay: segment lengths from tempo and beats, the one-segment-late reversed playback
// with its fades, and when tempo and beat changes take effect.

#include "FxTestSupport.h"
#include "effects/ReverseFx.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace lvtest;

// A unit at the given rate whose first segment already follows `bpm` and `p0`.
void setUp (lv::ReverseFx& fx, double sampleRate, double bpm, float p0)
{
    prepareAtTempo (fx, sampleRate, bpm, { p0, 0.5f, 0.5f });
}

// With a constant input of 1 the first non-zero output is the second sample of the second
// segment (the first one is silent and a played segment starts at gain 0).
int measuredSegmentLength (lv::ReverseFx& fx, double bpm, int maxSamples)
{
    StereoSignal s (maxSamples, 1.0f);
    runAtTempo (fx, s, 2, 512, bpm);
    for (int i = 0; i < maxSamples; ++i)
        if (s.left[(size_t) i] != 0.0f)
            return i - 1;
    return -1;
}

TEST (ReverseFx, SegmentLengthFollowsBeatsTempoAndTheTwoSecondLimit)
{
    const float nan = std::nanf ("");
    struct Case { double sampleRate; double bpm; float p0; int expected; };
    const Case cases[] = {
        { 44100.0, 120.0, 0.0f,    11025 },  // half a beat: a quarter second
        { 44100.0, 120.0, 0.5f,    22050 },  // one beat
        { 44100.0, 120.0, 1.0f,    44100 },  // two beats
        { 44100.0, 120.0, 0.3299f, 11025 },
        { 44100.0, 120.0, 0.33f,   22050 },  // thresholds belong to the upper branch
        { 44100.0, 120.0, 0.6599f, 22050 },
        { 44100.0, 120.0, 0.66f,   44100 },
        { 44100.0, 120.0, -3.0f,   11025 },  // restored settings outside 0..1
        { 44100.0, 120.0, 7.0f,    44100 },
        { 44100.0, 120.0, nan,     44100 },
        { 44100.0,  60.0, 1.0f,    88200 },  // exactly two seconds, capacity - 1
        { 44100.0,  40.0, 1.0f,    88200 },  // limited to two seconds
        { 44100.0,  90.0, 0.5f,    29400 },
        { 44100.0, 100.0, 0.0f,    13230 },
        { 48000.0, 120.0, 1.0f,    48000 },
        { 48000.0,  60.0, 1.0f,    96000 },
        { 48000.0,  40.0, 0.5f,    72000 },
        { 44100.0, 20.0,  0.0f,    11025 },  // 20 bpm is taken as 120
        { 44100.0, 20.5,  0.0f,    64536 },  // 20.5 bpm stays
        { 44100.0, 0.0,   0.0f,    11025 },
        { 44100.0, -90.0, 0.0f,    11025 },
        { 44100.0, 10000.0, 0.0f,    256 },  // floor of 256 samples
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.sampleRate << " bpm " << c.bpm << " p0 " << c.p0);
        lv::ReverseFx fx;
        setUp (fx, c.sampleRate, c.bpm, c.p0);
        EXPECT_EQ (fx.capacity, 1 + (int) (2.0 * c.sampleRate));
        EXPECT_EQ (fx.segmentLength, c.expected);
        EXPECT_EQ (measuredSegmentLength (fx, c.bpm, 2 * c.expected + 2), c.expected);
    }
}

TEST (ReverseFx, PlaysThePreviousSegmentBackwardsWithFades)
{
    struct Case { double sampleRate; int fade; int blockSize; };
    const Case cases[] = { { 44100.0, 220, 512 }, { 48000.0, 240, 333 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.sampleRate);
        lv::ReverseFx fx;
        setUp (fx, c.sampleRate, 120.0, 0.0f);
        const int L = fx.segmentLength;

        juce::Random noise (7);
        StereoSignal in (3 * L + 100);
        fillWhiteNoise (in, noise);
        StereoSignal out = in;
        runAtTempo (fx, out, 2, c.blockSize, 120.0);

        // The first segment after reset is silent.
        EXPECT_EQ (peakAbs (std::vector<float> (out.left.begin(), out.left.begin() + L)), 0.0f);
        EXPECT_EQ (peakAbs (std::vector<float> (out.right.begin(), out.right.begin() + L)), 0.0f);

        int mismatches = 0;
        for (int i = L; i < out.size(); ++i)
        {
            const int seg = i / L, p = i % L;
            const size_t src = (size_t) ((seg - 1) * L + (L - 1 - p));
            const float g = expectedEdgeFade (p, L, c.fade);
            if (out.left[(size_t) i] != g * in.left[src] || out.right[(size_t) i] != g * in.right[src])
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0);

        // The ends of a played segment: gain 0 first, 1/fade last (the segment's first sample).
        EXPECT_EQ (out.left[(size_t) L], 0.0f);
        const float lastGain = 1.0f / (float) c.fade;
        EXPECT_EQ (out.left[(size_t) (2 * L - 1)], lastGain * in.left[0]);
        EXPECT_EQ (out.right[(size_t) (2 * L - 1)], lastGain * in.right[0]);
        EXPECT_EQ (out.left[(size_t) (L + c.fade)], in.left[(size_t) (L - 1 - c.fade)]);

        // reset clears what was recorded: silence again for a whole segment.
        fx.reset();
        StereoSignal again (L, 1.0f);
        runAtTempo (fx, again, 2, c.blockSize, 120.0);
        EXPECT_EQ (peakAbs (again.left), 0.0f);
        EXPECT_EQ (peakAbs (again.right), 0.0f);
    }
}

// Segment A is recorded at one tempo with the other announced half way; segment B must get
// the new length only from A's end, and reads A backwards from B's last sample.
TEST (ReverseFx, TempoChangeTakesEffectAtTheNextBoundary)
{
    struct Case { double bpmA; double bpmB; int lengthA; int lengthB; };
    const Case cases[] = {
        { 120.0, 60.0, 11025, 22050 },   // grows: B first reads beyond A, zeros after reset
        { 60.0, 120.0, 22050, 11025 },   // shrinks: A's most recent samples are skipped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpmA << " -> " << c.bpmB << " bpm");
        lv::ReverseFx fx;
        setUp (fx, 44100.0, c.bpmA, 0.0f);
        ASSERT_EQ (fx.segmentLength, c.lengthA);

        juce::Random noise (11);
        StereoSignal in (c.lengthA + c.lengthB + 10);
        fillWhiteNoise (in, noise);
        StereoSignal out = in;

        const int half = c.lengthA / 2;
        runAtTempo (fx, out, 2, 512, c.bpmA, 0, half);
        runAtTempo (fx, out, 2, 512, c.bpmB, half, c.lengthA - 1);
        EXPECT_EQ (fx.segmentLength, c.lengthA);
        EXPECT_EQ (fx.pos, c.lengthA - 1);

        runAtTempo (fx, out, 2, 512, c.bpmB, c.lengthA - 1, out.size());
        EXPECT_EQ (fx.pos, 10);
        EXPECT_EQ (fx.segmentLength, c.lengthB);

        int mismatches = 0;
        for (int p = 0; p < c.lengthB; ++p)
        {
            const int r = c.lengthB - 1 - p;   // index into segment A
            const float g = expectedEdgeFade (p, c.lengthB, 220);
            const float expected = r < c.lengthA ? g * in.left[(size_t) r] : 0.0f;
            if (out.left[(size_t) (c.lengthA + p)] != expected)
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0);
    }
}

TEST (ReverseFx, BeatChangeWaitsForTheBoundaryToo)
{
    lv::ReverseFx fx;
    setUp (fx, 44100.0, 120.0, 0.0f);
    StereoSignal s (11025 + 5);
    runAtTempo (fx, s, 2, 512, 120.0, 0, 1000);
    fx.setParams ({ 1.0f, 0.0f, 0.0f });
    runAtTempo (fx, s, 2, 512, 120.0, 1000, 11024);
    EXPECT_EQ (fx.segmentLength, 11025);
    EXPECT_EQ (fx.pos, 11024);
    runAtTempo (fx, s, 2, 512, 120.0, 11024, s.size());
    EXPECT_EQ (fx.segmentLength, 44100);
    EXPECT_EQ (fx.pos, 5);
}

TEST (ReverseFx, TempoBelowOrAtTwentyBecomesOneTwenty)
{
    struct Case { double in; double stored; };
    const Case cases[] = { { 20.0, 120.0 }, { 20.5, 20.5 }, { 19.99, 120.0 }, { 0.0, 120.0 },
                           { -140.0, 120.0 }, { std::nan (""), 120.0 }, { 97.3, 97.3 } };
    for (const auto& c : cases)
    {
        lv::ReverseFx fx;
        fx.setBpm (c.in);
        EXPECT_EQ (fx.bpm, c.stored) << "bpm " << c.in;
    }
}

TEST (ReverseFx, MonoTouchesOnlyChannelZeroState)
{
    lv::ReverseFx mono, stereo;
    setUp (mono, 44100.0, 120.0, 0.0f);
    setUp (stereo, 44100.0, 120.0, 0.0f);

    std::fill (mono.recordBuf[1].begin(), mono.recordBuf[1].end(), 0.25f);
    std::fill (mono.playBuf[1].begin(), mono.playBuf[1].end(), -0.5f);
    const float* record1 = mono.recordBuf[1].data();
    const float* play1 = mono.playBuf[1].data();

    juce::Random noise (3);
    StereoSignal input (3 * 11025 + 77);
    fillWhiteNoise (input, noise);
    const auto run = runMonoAndStereoAtTempo (mono, stereo, input, 512, 120.0);

    EXPECT_EQ (run.mono.left, run.stereo.left);
    EXPECT_EQ (run.mono.right, input.right);
    EXPECT_EQ (mono.recordBuf[1].data(), record1);
    EXPECT_EQ (mono.playBuf[1].data(), play1);
    EXPECT_EQ (std::count (mono.recordBuf[1].begin(), mono.recordBuf[1].end(), 0.25f), mono.capacity);
    EXPECT_EQ (std::count (mono.playBuf[1].begin(), mono.playBuf[1].end(), -0.5f), mono.capacity);
}

} // namespace
