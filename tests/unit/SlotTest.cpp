// The slot engine: hand-off, crossfade, dry/wet and the empty fast path.

#include "ProbeFx.h"
#include "processor/Slot.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <limits>

namespace
{
using lvtest::ProbeFx;

// A slot whose units 1..3 are probes writing the constant levels 1, 2 and 3.
struct SlotFixture : ::testing::Test
{
    void SetUp() override
    {
        for (int id = 1; id <= 3; ++id)
        {
            auto probe = std::make_unique<ProbeFx> ((float) id);
            probes[id] = probe.get();
            slot.units[id] = std::move (probe);
        }
        slot.prepare (44100.0, 512, 2);
    }

    // Runs one chunk of silence and returns the slot's crossfade result for channel 0.
    std::vector<float> runChunk (int numSamples, float target = 1.0f)
    {
        std::vector<float> left ((size_t) numSamples, 0.0f), right ((size_t) numSamples, 0.0f);
        float* ch[2] = { left.data(), right.data() };
        slot.process (ch, 2, numSamples, target, 120.0);
        const auto* wet = slot.wetBuffer.getReadPointer (0);
        return { wet, wet + numSamples };
    }

    void settle (int chunks = 4, float target = 1.0f)
    {
        for (int i = 0; i < chunks; ++i)
            runChunk (512, target);
    }

    Slot slot;
    ProbeFx* probes[4] {};
};

TEST_F (SlotFixture, EmptySlotPassesInputBitForBit)
{
    juce::Random random (5);
    std::vector<float> left (512), right (512);
    for (auto& x : left) x = random.nextFloat() * 2.0f - 1.0f;
    for (auto& x : right) x = random.nextFloat() * 2.0f - 1.0f;
    const auto originalLeft = left, originalRight = right;

    float* ch[2] = { left.data(), right.data() };
    slot.process (ch, 2, 512, 1.0f, 120.0);

    EXPECT_EQ (left, originalLeft);
    EXPECT_EQ (right, originalRight);
    // The amount still ramps in the background.
    EXPECT_NEAR (slot.amount.getCurrentValue(), 512.0f / 2205.0f, 1.0e-5f);
}

TEST_F (SlotFixture, TypeChangeCrossfadesOverFadeLengthAcrossChunks)
{
    slot.store (1, {});
    settle();
    ASSERT_EQ (slot.fadeRemaining, 0);
    const auto outgoingChunks = probes[1]->chunks.size();

    slot.store (2, {});
    std::vector<float> wet;
    for (int c = 0; c < 4; ++c)
    {
        auto chunk = runChunk (512);
        wet.insert (wet.end(), chunk.begin(), chunk.end());
    }

    ASSERT_EQ (slot.fadeLength, 1323);
    EXPECT_EQ (probes[2]->resets, 2); // once after prepare, once on activation
    EXPECT_FLOAT_EQ (wet[0], 1.0f); // the outgoing unit alone on the first sample

    for (int i : { 1, 511, 512, 1000, 1322 })
    {
        const float g = (float) (1323 - i) / 1323.0f;
        EXPECT_FLOAT_EQ (wet[(size_t) i], 2.0f * (1.0f - g) + 1.0f * g) << "sample " << i;
    }

    EXPECT_FLOAT_EQ (wet[1323], 2.0f);
    EXPECT_FLOAT_EQ (wet[2047], 2.0f);
    // The outgoing unit ran in the three chunks of the fade and not in the fourth.
    EXPECT_EQ (probes[1]->chunks.size() - outgoingChunks, 3u);
}

TEST_F (SlotFixture, SettingsOnlyChangeCallsSetParamsAlone)
{
    slot.store (1, { 0.1f, 0.2f, 0.3f });
    settle();
    const int resets = probes[1]->resets, sets = probes[1]->paramSets;

    slot.store (1, { 0.7f, 0.8f, 0.9f });
    runChunk (512);
    EXPECT_EQ (probes[1]->resets, resets);
    EXPECT_EQ (probes[1]->paramSets, sets + 1);
    EXPECT_EQ (slot.fadeRemaining, 0);
    EXPECT_FLOAT_EQ (probes[1]->lastParams.p2, 0.9f);

    // A writer storing equal values still moves the version: settings again, no reset.
    slot.store (1, { 0.7f, 0.8f, 0.9f });
    runChunk (512);
    EXPECT_EQ (probes[1]->resets, resets);
    EXPECT_EQ (probes[1]->paramSets, sets + 2);
}

TEST_F (SlotFixture, ChangeDuringCrossfadeRestartsFromActiveType)
{
    slot.store (1, {});
    settle();
    slot.store (2, {});
    runChunk (512);
    ASSERT_GT (slot.fadeRemaining, 0);
    const auto typeOneChunks = probes[1]->chunks.size();

    slot.store (3, {});
    auto wet = runChunk (512);
    EXPECT_EQ (slot.previousType, 2);
    EXPECT_EQ (slot.activeType, 3);
    EXPECT_EQ (slot.fadeRemaining, 1323 - 512);
    EXPECT_FLOAT_EQ (wet[0], 2.0f);                      // full-length fade from type 2
    EXPECT_EQ (probes[1]->chunks.size(), typeOneChunks); // type 1 stopped at once

    // Back to the type that was fading out: it is reset and fades in afresh.
    const int resets = probes[2]->resets;
    slot.store (2, {});
    wet = runChunk (512);
    EXPECT_EQ (probes[2]->resets, resets + 1);
    EXPECT_FLOAT_EQ (wet[0], 3.0f);
}

TEST_F (SlotFixture, ChangeToEmptyFadesToInputThenTakesFastPath)
{
    slot.store (1, {});
    settle();
    slot.store (0, {});
    auto wet = runChunk (512);
    EXPECT_FLOAT_EQ (wet[0], 1.0f);
    EXPECT_FLOAT_EQ (wet[200], 1.0f * (1323.0f - 200.0f) / 1323.0f);
    runChunk (512);
    runChunk (512);
    EXPECT_EQ (slot.fadeRemaining, 0);

    const auto chunks = probes[1]->chunks.size();
    runChunk (512);
    EXPECT_EQ (probes[1]->chunks.size(), chunks); // fast path: nothing runs
}

TEST_F (SlotFixture, AmountRampsAfterFirstPrepareButNotAfterLaterOnes)
{
    slot.store (1, {});
    runChunk (512, 0.8f);
    EXPECT_NEAR (slot.amount.getCurrentValue(), 0.8f * 512.0f / 2205.0f, 1.0e-5f);
    settle (6, 0.8f);

    slot.prepare (44100.0, 512, 2);
    EXPECT_FLOAT_EQ (slot.amount.getCurrentValue(), 0.8f);
    EXPECT_EQ (probes[1]->resets, 3); // prepare resets every unit, again
    runChunk (512, 0.8f);
    EXPECT_EQ (probes[1]->resets, 4);     // and the re-read settings count as a type change
    EXPECT_EQ (slot.fadeRemaining, 1323 - 512);
}

TEST_F (SlotFixture, DryWetMixFollowsAmount)
{
    slot.store (1, {});
    settle (6); // fade done, amount at 1
    std::vector<float> left (64, 0.5f), right (64, 0.5f);
    float* ch[2] = { left.data(), right.data() };

    slot.process (ch, 2, 64, 1.0f, 120.0);
    EXPECT_FLOAT_EQ (left[10], 1.0f); // the unit's level alone

    slot.prepare (44100.0, 512, 2);
    slot.amount.setCurrentAndTargetValue (0.25f);
    settle (6, 0.25f);
    std::fill (left.begin(), left.end(), 0.5f);
    slot.process (ch, 2, 64, 0.25f, 120.0);
    EXPECT_FLOAT_EQ (left[10], 0.5f + (1.0f - 0.5f) * 0.25f);
}

TEST_F (SlotFixture, MonoRunsOnlyChannelZeroAndTempoReachesUnit)
{
    slot.store (1, {});
    std::vector<float> left (256, 0.0f);
    float* ch[2] = { left.data(), left.data() };
    slot.process (ch, 1, 256, 1.0f, 87.5);
    EXPECT_EQ (probes[1]->lastChannels, 1);
    EXPECT_DOUBLE_EQ (probes[1]->bpm, 87.5);
}

// One sample that is not finite anywhere in a chunk drops the unit's whole output for the slot's
// input and resets the unit; the largest finite value passes. The next clean chunk sounds again.
TEST_F (SlotFixture, OutputThatIsNotFiniteIsDroppedForTheInputAndTheUnitReset)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { int channels; int index; float value; bool dropped; } cases[] = {
        { 2, 0, nan, true },    { 2, 511, inf, true },      { 2, 200, -inf, true },
        { 2, 37, -nan, true },  { 1, 511, nan, true },      { 2, 300, FLT_MAX, false },
        { 2, 301, -FLT_MAX, false },
    };

    slot.store (1, {});
    settle (6); // fade over, amount at 1: the slot's output is the unit's
    auto& probe = *probes[1];

    for (const auto& c : cases)
    {
        std::vector<float> left (512), right (512);
        for (size_t i = 0; i < 512; ++i)
        {
            left[i] = 0.001f * (float) i;
            right[i] = -left[i];
        }
        const auto inLeft = left, inRight = right;
        float* ch[2] = { left.data(), right.data() };

        const int resets = probe.resets;
        probe.spikeIndex = c.index;
        probe.spikeValue = c.value;
        slot.process (ch, c.channels, 512, 1.0f, 120.0);

        auto& spiked = c.channels == 2 ? right : left;
        if (c.dropped)
        {
            EXPECT_EQ (probe.resets, resets + 1) << c.index;
            EXPECT_EQ (left, inLeft) << c.index;
            if (c.channels == 2)
            {
                EXPECT_EQ (right, inRight) << c.index;
            }
        }
        else
        {
            EXPECT_EQ (probe.resets, resets) << c.index;
            EXPECT_EQ (spiked[(size_t) c.index], c.value);
            EXPECT_EQ (left[10], 1.0f);
        }

        probe.spikeIndex = -1;
        EXPECT_FLOAT_EQ (runChunk (512)[10], 1.0f) << "the unit sounds again after " << c.index;
    }
}

TEST_F (SlotFixture, OutgoingUnitThatIsNotFiniteFadesFromTheInput)
{
    slot.store (1, {});
    settle();
    probes[1]->level = std::numeric_limits<float>::infinity();
    const int resets = probes[1]->resets;

    slot.store (2, {});
    const auto wet = runChunk (512); // the input is silence
    EXPECT_EQ (probes[1]->resets, resets + 1);
    for (int i : { 0, 200, 511 })
        EXPECT_FLOAT_EQ (wet[(size_t) i], 2.0f * (1.0f - (float) (1323 - i) / 1323.0f)) << "sample " << i;
}

TEST (SlotPrepare, FadeLengthFollowsSampleRate)
{
    const struct { double rate; int fade; int ramp; } cases[] = {
        { 44100.0, 1323, 2205 }, { 48000.0, 1440, 2400 }, { 96000.0, 2880, 4800 }, { 20.0, 1, 1 },
        { 1.0, 1, 1 }, { 384000.0, 11520, 19200 },
    };

    for (const auto& c : cases)
    {
        Slot slot;
        slot.prepare (c.rate, 512, 2);
        EXPECT_EQ (slot.fadeLength, c.fade) << c.rate;
        EXPECT_EQ (slot.dryBuffer.getNumChannels(), 2);
        EXPECT_EQ (slot.wetBuffer.getNumSamples(), 512);

        // The amount's ramp length shows as the step of the first sample towards a target of 1.
        slot.amount.setTargetValue (1.0f);
        EXPECT_NEAR (slot.amount.getNextValue(), 1.0f / (float) c.ramp, 1.0e-6f) << c.rate;
    }
}

} // namespace
