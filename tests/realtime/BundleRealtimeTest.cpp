// The built module as a host runs it: no IAudioProcessor::process call into it (JUCE's VST3
// client and the processor together) allocates, whatever the host sends and does in between.
// The only locks are JUCE's own: the processor's callback lock, which its client holds around
// every call into the processor so that suspendProcessing can keep blocks out, and the listener
// locks of JUCE's parameter classes, taken for each parameter change the host sends.
//
// The host here is a few plain classes on the VST3 interfaces with every buffer, parameter queue
// and stream made before processing starts, so that the guard, armed around process() alone,
// counts only what the module does.

#include "bundle/HostedModule.h"
#include "AudioThreadGuard.h"
#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace lvtest;
using namespace Steinberg;

// The saved state with other line-ups: the SLOT elements of a state the module wrote, rewritten.
// JUCE's binary wrapper is "VC2!", the text's length, the text, a zero byte; JUCE's client keeps
// its own data after it, which stays as it is.
std::vector<char> withLineUp (const std::vector<char>& state, const std::array<int, 4>& types, std::mt19937& random)
{
    if (state.size() < 9 || std::memcmp (state.data(), "VC2!", 4) != 0)
        return {};

    uint32 length = 0;
    std::memcpy (&length, state.data() + 4, 4);
    std::string text (state.data() + 8, length);
    const std::vector<char> rest (state.begin() + 8 + length, state.end());

    std::uniform_real_distribution<float> setting (0.0f, 1.0f);
    size_t from = 0;
    for (const int type : types)
    {
        const auto start = text.find ("<SLOT ", from);
        const auto end = text.find ("/>", start);
        if (start == std::string::npos || end == std::string::npos)
            return {};
        const auto slot = "<SLOT type=\"" + std::to_string (type) + "\" p0=\"" + std::to_string (setting (random))
                        + "\" p1=\"" + std::to_string (setting (random)) + "\" p2=\"" + std::to_string (setting (random))
                        + "\" locked=\"0\"/>";
        text.replace (start, end + 2 - start, slot);
        from = start + slot.size();
    }

    std::vector<char> result (state.begin(), state.begin() + 4);
    length = (uint32) text.size();
    result.insert (result.end(), (const char*) &length, (const char*) &length + 4);
    result.insert (result.end(), text.begin(), text.end());
    result.insert (result.end(), rest.begin(), rest.end());
    return result;
}

// The saved state with JUCE's private section replaced. The client keeps it after the plug-in's
// block: a zero int64, the section, the size the data claims for it and the identifier.
std::vector<char> withPrivateSection (const std::vector<char>& state, const std::vector<char>& section, uint64 claimedSize)
{
    uint32 length = 0;
    std::memcpy (&length, state.data() + 4, 4);
    std::vector<char> result (state.begin(), state.begin() + 8 + length + 1);
    const auto append = [&result] (const void* bytes, size_t n) { result.insert (result.end(), (const char*) bytes, (const char*) bytes + n); };
    const int64 zero = 0;
    append (&zero, 8);
    append (section.data(), section.size());
    append (&claimedSize, 8);
    append ("JUCEPrivateData", 15);
    return result;
}

// The four slot types of a saved state, as text.
std::string lineUpOf (const std::vector<char>& state)
{
    const std::string text (state.begin(), state.end());
    std::string types;
    for (auto at = text.find ("<SLOT type=\""); at != std::string::npos; at = text.find ("<SLOT type=\"", at + 1))
        types += text.substr (at + 12, text.find ('"', at + 12) - at - 12) + " ";
    return types;
}

struct Run
{
    long processCalls = 0, audioCalls = 0, parameterQueues = 0;
    long allocations = 0, locks = 0;
    long blocksWithUnexplainedLocks = 0;
    int lockedMutexes = 0;
};

// One run of the host's audio thread: blocks of many lengths, parameter changes with several
// points, host bypass stretches, silent inputs, in-place buffers and parameter flushes, while
// another thread restores states with other line-ups and moves the controller's parameters.
Run runBlocks (HostedModule& module, double sampleRate, int32 maxBlock, int numChannels, int numBlocks,
               const std::vector<std::vector<char>>& states)
{
    std::vector<std::vector<float>> input ((size_t) numChannels, std::vector<float> ((size_t) maxBlock));
    std::vector<std::vector<float>> output = input;
    std::array<float*, 2> inPtr {}, outPtr {};
    Vst::AudioBusBuffers inBus, outBus;
    ParamChanges inChanges, outChanges;
    Vst::ProcessContext context {};
    context.sampleRate = sampleRate;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;
    data.processContext = &context;

    const std::array<const char*, 11> names { "Mix", "Bypass", "FX 1 Amount", "FX 1 Bypass", "FX 2 Amount", "FX 2 Bypass",
                                              "FX 3 Amount", "FX 3 Bypass", "FX 4 Amount", "FX 4 Bypass", "host bypass" };
    const int32 lengths[] = { maxBlock, 1, 37, maxBlock / 2, maxBlock - 1, 128, 300 % maxBlock + 1 };
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    std::atomic<bool> done { false };
    std::thread hostThread ([&] {
        std::mt19937 r (99);
        for (size_t k = 0; ! done; ++k)
        {
            MemoryStream state (states[k % states.size()]);
            module.component->setState (&state);
            state.seek (0, IBStream::kIBSeekSet, nullptr);
            module.controller->setComponentState (&state);
            module.controller->setParamNormalized (module.paramIds.at (names[r() % 10]), (double) (r() % 1000) / 999.0);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    Run run;
    lvtest::resetAudioThreadCounts();

    for (int b = 0; b < numBlocks; ++b)
    {
        // Everything the host does to set up a block happens before the guard is armed.
        const bool flush = b % 50 == 49; // parameters only, no audio
        const bool silent = b % 7 == 3;
        const bool inPlace = b % 3 == 1;
        const int32 n = flush ? 0 : lengths[b % (int) std::size (lengths)];

        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int32 i = 0; i < n; ++i)
                input[(size_t) ch][(size_t) i] = silent ? 0.0f : unit (random) * 2.0f - 1.0f;
            inPtr[(size_t) ch] = input[(size_t) ch].data();
            outPtr[(size_t) ch] = inPlace ? input[(size_t) ch].data() : output[(size_t) ch].data();
        }
        inBus.numChannels = outBus.numChannels = numChannels;
        inBus.silenceFlags = silent ? (1u << numChannels) - 1 : 0;
        inBus.channelBuffers32 = inPtr.data();
        outBus.channelBuffers32 = outPtr.data();
        data.numSamples = n;
        data.numInputs = flush ? 0 : 1;
        data.numOutputs = flush ? 0 : 1;
        data.inputs = flush ? nullptr : &inBus;
        data.outputs = flush ? nullptr : &outBus;

        inChanges.clear();
        outChanges.clear();
        const int numChanged = (int) (random() % 4);
        for (int k = 0; k < numChanged; ++k)
        {
            int32 index = 0;
            auto* q = inChanges.addParameterData (module.paramIds.at (names[random() % 10]), index);
            for (int p = 0, points = 1 + (int) (random() % 3); q != nullptr && p < points; ++p)
                q->addPoint (n > 0 ? (int32) (random() % (uint32) n) : 0, (double) unit (random), index);
        }
        // The host bypass comes and goes in stretches of blocks.
        if (b % 200 == 100 || b % 200 == 130)
        {
            int32 index = 0;
            if (auto* q = inChanges.addParameterData (module.paramIds.at ("host bypass"), index))
                q->addPoint (0, b % 200 == 100 ? 1.0 : 0.0, index);
        }

        context.state = Vst::ProcessContext::kTempoValid | (b % 400 < 300 ? Vst::ProcessContext::kPlaying : 0);
        context.tempo = 60.0 + (double) (b % 5) * 40.0;
        context.projectTimeSamples += n;

        const auto before = lvtest::audioThreadCounts();
        {
            ScopedAudioThreadGuard guard;
            module.processor->process (data);
        }
        const auto after = lvtest::audioThreadCounts();

        // The callback lock for every call that reaches the processor (a flush does not), and for
        // each parameter change handed on the listener locks of the parameter and, for the
        // processor's own parameters, of the parameter state. Any other lock is a fault.
        const long callbackLock = flush ? 0 : 1;
        const long locks = after.blockingCalls - before.blockingCalls;
        if (inChanges.numQueues == 0 ? locks != callbackLock : locks > callbackLock + 2 * inChanges.numQueues)
            ++run.blocksWithUnexplainedLocks;

        ++run.processCalls;
        run.audioCalls += callbackLock;
        run.parameterQueues += inChanges.numQueues;
    }

    done = true;
    hostThread.join();

    const auto counts = lvtest::audioThreadCounts();
    run.allocations = counts.allocations;
    run.locks = counts.blockingCalls;
    run.lockedMutexes = lvtest::distinctLockedMutexes();
    return run;
}

TEST (BundleRealtime, ProcessCallsAllocateNothingAndTakeOnlyJucesLocks)
{
    HostedModule module;
    ASSERT_TRUE (module.ready()) << "cannot host " << LV_PLUGIN_BINARY;

    // States with every type in every slot.
    const auto base = module.saveState().bytes;
    std::mt19937 random (5);
    std::vector<std::vector<char>> states;
    std::set<std::string> lineUps;
    for (int t = 0; t < 20; ++t)
    {
        states.push_back (withLineUp (base, { t, (t + 5) % 20, (t + 10) % 20, (t + 15) % 20 }, random));
        ASSERT_FALSE (states.back().empty()) << "the saved state has no four SLOT elements";
        lineUps.insert (lineUpOf (states.back()));
    }

    // Hostile private sections, read by JUCE's client before the plug-in: a size far beyond the
    // data, and a tree that fits but nests deeper than the restoring thread's stack.
    std::vector<char> nested { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a', 0 };
    for (int i = 0; i < 200000; ++i)
        nested.insert (nested.end(), { 0, 1, 1, 'c', 0 }); // no properties, one child named "c"
    nested.insert (nested.end(), { 0, 0 });
    states.push_back (withPrivateSection (states[1], {}, 0xffffff00u));
    states.push_back (withPrivateSection (states[2], nested, nested.size()));

    // The count reaches into the module: saving a state there allocates.
    lvtest::resetAudioThreadCounts();
    {
        ScopedAudioThreadGuard guard;
        module.saveState();
    }
    ASSERT_GT (lvtest::audioThreadCounts().allocations, 0);

    struct Case { double sampleRate; int32 maxBlock; int numChannels; int blocks; };
    const Case cases[] = { { 48000.0, 512, 2, 3000 }, { 44100.0, 1024, 1, 2000 }, { 96000.0, 256, 2, 2000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, blocks up to " << c.maxBlock << ", "
                                         << c.numChannels << " channel(s)");
        ASSERT_TRUE (module.start (c.sampleRate, c.maxBlock, c.numChannels));
        const auto run = runBlocks (module, c.sampleRate, c.maxBlock, c.numChannels, c.blocks, states);
        module.stop();

        std::printf ("bundle at %.0f Hz, %d channel(s): %ld process calls (%ld with audio, %ld parameter queues): "
                     "%ld allocations, %ld locks on %d mutexes\n",
                     c.sampleRate, c.numChannels, run.processCalls, run.audioCalls, run.parameterQueues,
                     run.allocations, run.locks, run.lockedMutexes);

        EXPECT_EQ (run.allocations, 0);
        EXPECT_EQ (run.blocksWithUnexplainedLocks, 0);
        // The callback lock and two listener locks for each of the ten parameters, one for the
        // host bypass.
        EXPECT_LE (run.lockedMutexes, 1 + 2 * 10 + 1);
        // The restores took: the module now holds one of their line-ups.
        EXPECT_EQ (lineUps.count (lineUpOf (module.saveState().bytes)), 1u) << lineUpOf (module.saveState().bytes);
    }
}

} // namespace
