// After prepareToPlay the audio thread never allocates, locks or waits, whatever the line-up.

#include "AudioThreadGuard.h"
#include "processor/LurrenVimboProcessor.h"
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using lvtest::ScopedAudioThreadGuard;

// Reports a tempo and leaves the other position fields unset.
struct FixedTempo : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (97.0);
        return info;
    }
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
}

// Runs processBlock with the guard armed around the call only.
long guardedProcess (LurrenVimboProcessor& proc, juce::AudioBuffer<float>& buffer)
{
    // Built before the guard is armed, so that nothing the test itself needs is counted.
    juce::MidiBuffer midi;
    lvtest::resetAudioThreadCounts();
    {
        ScopedAudioThreadGuard guard;
        proc.processBlock (buffer, midi);
    }
    const auto counts = lvtest::audioThreadCounts();
    // Neither total can be negative, so the sum is zero only if both are.
    return counts.allocations + counts.blockingCalls;
}

// Proves that the counting works at all. Without it, the zeros expected by the tests below could
// just mean that the replacements were never linked in.
TEST (RealtimeGuard, SeesAllocationsAndLocks)
{
    lvtest::resetAudioThreadCounts();
    std::mutex mutex;
    {
        ScopedAudioThreadGuard guard;
        // Four trips into the allocator: the vector object and its 100 ints are allocated here,
        // and both are freed by the delete. The checks use "at least", as the libraries may do
        // more.
        auto* p = new std::vector<int> (100);
        delete p;
        std::lock_guard<std::mutex> lock (mutex);
        juce::CriticalSection section;
        const juce::ScopedLock sl (section);
    }
    const auto counts = lvtest::audioThreadCounts();
    EXPECT_GE (counts.allocations, 4);
    EXPECT_GE (counts.blockingCalls, 2);
}

TEST (Realtime, EveryTypeInEverySlotProcessesWithoutAllocatingOrLocking)
{
    for (const bool mono : { false, true })
    {
        LurrenVimboProcessor proc;
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            ASSERT_TRUE (proc.setBusesLayout (layout));
        }

        FixedTempo tempo;
        proc.setPlayHead (&tempo);
        proc.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (mono ? 1 : 2, 1300); // longer than announced: chunked
        juce::Random random (11);

        for (int type = 0; type <= 19; ++type)
        {
            // Steps of five keep the four types different: type 17 gives 17, 2, 7 and 12. Over the
            // 20 passes each slot gets every type from 0 to 19. The store is made outside the
            // guard; only processBlock is measured.
            for (int s = 0; s < 4; ++s)
                proc.slots[(size_t) s].store ((type + s * 5) % 20, { random.nextFloat(), random.nextFloat(), random.nextFloat() });

            // The first block meets the new line-up and the others run on with it, 5200 samples in
            // all or about 108 ms.
            for (int block = 0; block < 4; ++block)
            {
                fillNoise (buffer, random);
                EXPECT_EQ (guardedProcess (proc, buffer), 0) << "type " << type << (mono ? " mono" : " stereo");
            }
        }
        // tempo is declared after proc and so destroyed before it; the processor must not be left
        // holding its address.
        proc.setPlayHead (nullptr);
    }
}

// The writer may allocate and lock freely, as it does when building parameter ids, because only
// the thread holding the guard is counted.
TEST (Realtime, ChangesFromAnotherThreadDuringProcessing)
{
    LurrenVimboProcessor proc;
    proc.prepareToPlay (44100.0, 512);
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        // A generator of its own, since juce::Random must not be shared between threads without a
        // lock.
        juce::Random random (77);
        while (! done)
        {
            auto& slot = proc.slots[(size_t) random.nextInt (4)];
            slot.store (random.nextInt (20), { random.nextFloat(), random.nextFloat(), random.nextFloat() });

            auto* amount = proc.apvts.getParameter ("amt" + juce::String (random.nextInt (4)));
            amount->setValueNotifyingHost (random.nextFloat());
            proc.apvts.getParameter ("mix")->setValueNotifyingHost (random.nextFloat());
            proc.apvts.getParameter ("byp" + juce::String (random.nextInt (4)))->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
            std::this_thread::yield();
        }
    });

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);
    long blocks = 0, violations = 0;

    for (; blocks < 3000; ++blocks)
    {
        fillNoise (buffer, random);
        // Summed here because guardedProcess resets the totals for each block. The run covers 3000
        // x 512 samples, about 35 s of audio.
        violations += guardedProcess (proc, buffer);
    }

    // The writer uses proc and done by reference, so it has to be joined before either goes out of
    // scope.
    done = true;
    writer.join();
    EXPECT_EQ (violations, 0) << "over " << blocks << " blocks";
}

} // namespace
