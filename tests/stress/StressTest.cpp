// One thread processes audio while another pulls, restores saved states and presets, saves,
// flips locks and changes parameters, as a host and the editor may do at the same time. Run
// under ThreadSanitizer (scripts/run-tsan.sh); the checks here hold in any build.

#include "processor/LurrenVimboProcessor.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr int kBlockSize = 256;

// Makes six states that are the same in each run. The mix goes from 0 to 100 in steps of 20, and
// the even rounds lock a slot: 0, 2 and 0 again.
std::vector<juce::MemoryBlock> makeStates()
{
    std::vector<juce::MemoryBlock> states;
    for (int k = 0; k < 6; ++k)
    {
        LurrenVimboProcessor source;
        // Set before the pull, so that what it draws from this generator repeats.
        source.random.setSeed (100 + k);
        source.pull();
        source.slots[(size_t) (k % 4)].locked.store (k % 2 == 0);
        source.setParam ("mix", 20.0f * (float) k);
        states.emplace_back();
        source.getStateInformation (states.back());
    }
    return states;
}

TEST (Stress, AudioKeepsRunningWhileTheLineUpChanges)
{
    LurrenVimboProcessor proc;
    proc.prepareToPlay (48000.0, kBlockSize);

    const auto states = makeStates();
    // Partly filled on purpose: one parameter only, and two slots that give nothing but a type, so
    // that applyStateXml also meets absent attributes.
    const auto preset = juce::parseXML (
        R"(<LurrenVimbo><PARAM id="amt1" value="70.0"/><SLOTS pull="3" glock="0">)"
        R"(<SLOT type="16" p0="0.2" p1="0.9" p2="0.4" locked="0"/><SLOT type="9"/><SLOT type="0"/><SLOT type="19" locked="1"/>)"
        R"(</SLOTS></LurrenVimbo>)");
    // Stands before the thread is started: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    ASSERT_NE (preset, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> badSamples { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        juce::Random noise (1);

        while (! stop.load())
        {
            // Noise at half scale, from -0.5 to 0.5, so a sample beyond 1.0 in the output comes
            // from the processing and not from the input.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlockSize; ++i)
                    buffer.setSample (ch, i, (noise.nextFloat() * 2.0f - 1.0f) * 0.5f);

            proc.processBlock (buffer, midi);

            // The isfinite test is needed beside the limit, as a NaN compares false with
            // everything and would pass it. Bad samples are only counted here and reported once,
            // after the join.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlockSize; ++i)
                    if (const float y = buffer.getSample (ch, i); ! std::isfinite (y) || std::abs (y) > 1.0f)
                        badSamples.fetch_add (1);

            blocks.fetch_add (1);
        }
    });

    // The control side: the operations of the message thread and the host's state calls.
    juce::Random control (2);
    int operations = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };

    // Both minimums must be reached: 7000 operations with 1500 blocks still goes on. After 40 s
    // the loop gives up, and the checks on the two counts below then fail instead of the test
    // hanging.
    while ((operations < 6000 || blocks.load() < 2000) && elapsed() < std::chrono::seconds (40))
    {
        const int slot = control.nextInt (4);

        // Ten equally likely draws, three of which pull; each other operation has one.
        switch (control.nextInt (10))
        {
            case 0:
            case 1:
            case 2: proc.pull(); break;
            case 3:
            {
                const auto& s = states[(size_t) control.nextInt ((int) states.size())];
                proc.setStateInformation (s.getData(), (int) s.getSize());
                break;
            }
            case 4: proc.applyStateXml (*preset); break;
            case 5:
            {
                juce::MemoryBlock saved;
                proc.getStateInformation (saved);
                break;
            }
            case 6:
            {
                auto& locked = proc.slots[(size_t) slot].locked;
                locked.exchange (! locked.load());
                break;
            }
            case 7: proc.globalLock.exchange (! proc.globalLock.load()); break;
            case 8: proc.toggleParam (LurrenVimboProcessor::bypassParamId (slot)); break;
            case 9: proc.setParam (control.nextBool() ? "mix" : "amt" + juce::String (slot), control.nextFloat() * 100.0f); break;
            default: break;
        }

        // Drain the spectrum feed as the editor does.
        int start1, size1, start2, size2;
        // The ready part of the ring may wrap, hence two ranges: in a ring of 8, five samples from
        // index 6 come as 6 to 7 and 0 to 2. The FIFO allows one reader at a time, and here that
        // is this thread.
        proc.scopeFifo.prepareToRead (proc.scopeFifo.getNumReady(), start1, size1, start2, size2);
        float sum = 0.0f;
        for (int k = 0; k < size1; ++k)
            sum += proc.scopeBuffer[(size_t) (start1 + k)];
        for (int k = 0; k < size2; ++k)
            sum += proc.scopeBuffer[(size_t) (start2 + k)];
        // Only after the samples have been read, because this gives their space back to the
        // writer.
        proc.scopeFifo.finishedRead (size1 + size2);
        // A NaN or infinity in any sample carries through the sum, so one check covers the whole
        // read.
        EXPECT_TRUE (std::isfinite (sum));

        ++operations;
        // A random pause of up to 299 microseconds shifts the operations against the audio blocks,
        // so they meet at different points.
        std::this_thread::sleep_for (std::chrono::microseconds (control.nextInt (300)));
    }

    stop.store (true);
    // From here this thread may take over the audio side: the join orders all of the audio
    // thread's writes before the processBlock call and the field reads below.
    audio.join();

    std::printf ("  %d control operations against %d audio blocks in %.1f s\n", operations, blocks.load(),
                 std::chrono::duration<double> (elapsed()).count());
    EXPECT_GE (operations, 6000);
    EXPECT_GE (blocks.load(), 2000);
    EXPECT_EQ (badSamples.load(), 0) << "non-finite or unclipped output";

    // Once the writers have stopped, the next block applies every slot's last change in full.
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);
    for (size_t i = 0; i < 4; ++i)
    {
        // Equal versions mean that the processing side has caught up with the last change to the
        // slot, not just with one that happened to have the same type.
        EXPECT_EQ (proc.slots[i].lastVersion, proc.slots[i].version.load()) << "slot " << i;
        EXPECT_EQ (proc.slots[i].activeType, proc.slots[i].type.load()) << "slot " << i;
    }
}
} // namespace
