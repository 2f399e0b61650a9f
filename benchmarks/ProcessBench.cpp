// The processor's processBlock and every effect unit on its own, per 512-sample stereo block.

#include "BenchSupport.h"
#include "ProbeFx.h"
#include "effects/FxTypes.h"
#include "processor/FxCatalogue.h"
#include "processor/LurrenVimboProcessor.h"
#include <juce_dsp/juce_dsp.h>

namespace
{
using namespace lvbench;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (42);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);
}

// Prepares the processor, runs `settle` blocks untimed, then times processBlock on a noise
// block; `beforeBlock` runs inside the timed loop, ahead of each block.
template <typename BeforeBlock>
void timeBlocks (benchmark::State& state, LurrenVimboProcessor& proc, int settle, BeforeBlock&& beforeBlock)
{
    proc.prepareToPlay (kSampleRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock), input (2, kBlock);
    fillNoise (input);
    juce::MidiBuffer midi;

    const auto processOne = [&]
    {
        buffer.makeCopyOf (input, true);
        proc.processBlock (buffer, midi);
        // Keep the scope feed drained, as the editor would.
        proc.scopeFifo.finishedRead (proc.scopeFifo.getNumReady());
    };

    for (int k = 0; k < settle; ++k)
        processOne();

    timedLoop (state, [&] {
        beforeBlock();
        processOne();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
}

// processBlock on a processor whose slots are emptied and then filled by `fill`.
template <typename Fill>
void runProcessor (benchmark::State& state, Fill&& fill)
{
    LurrenVimboProcessor proc;
    for (auto& slot : proc.slots)
        slot.store (0, {});
    fill (proc);

    timeBlocks (state, proc, 0, [] {});
}

void BM_ProcessBlock_EmptyChain (benchmark::State& state)
{
    runProcessor (state, [] (LurrenVimboProcessor&) {});
}

void BM_ProcessBlock_OneTestUnit (benchmark::State& state)
{
    runProcessor (state, [] (LurrenVimboProcessor& proc) {
        auto probe = std::make_unique<lvtest::ProbeFx> (0.5f);
        probe->passThroughGain = true;
        proc.slots[0].units[1] = std::move (probe);
        proc.slots[0].store (1, {});
    });
}

// A Delay in slot 0, with normal settings, and with a one-sample time and a huge feedback that
// overflow within every block: the slot then resets it (two seconds of ring) on every block.
void runDelay (benchmark::State& state, lv::FxParams params)
{
    runProcessor (state, [params] (LurrenVimboProcessor& proc) { proc.slots[0].store (4, params); });
}
void BM_ProcessBlock_Delay (benchmark::State& state) { runDelay (state, { 0.5f, 0.5f, 0.5f }); }
void BM_ProcessBlock_DelayNotFinite (benchmark::State& state) { runDelay (state, { -1.0e6f, 1.0e6f, 0.5f }); }

BENCHMARK (BM_ProcessBlock_EmptyChain);
BENCHMARK (BM_ProcessBlock_OneTestUnit);
BENCHMARK (BM_ProcessBlock_Delay);
BENCHMARK (BM_ProcessBlock_DelayNotFinite);

// The four dearest types together at full amount, the last slot held half-way through the
// crossfade from a Phaser, so both of its units run in every block.
void BM_ProcessBlock_DearestLineUp (benchmark::State& state)
{
    LurrenVimboProcessor proc;
    const int types[4] = { 7, 18, 9, 14 }; // Phaser, Lo-Fi, Tape Delay, Hall Reverb
    for (int i = 0; i < 4; ++i)
    {
        proc.slots[(size_t) i].store (types[i], { 0.5f, 0.5f, 0.5f });
        proc.setParam ("amt" + juce::String (i), 100.0f);
        proc.setParam (LurrenVimboProcessor::bypassParamId (i), 0.0f);
    }
    proc.setParam ("mix", 100.0f);
    proc.setParam ("bypass", 0.0f);

    // The settling blocks finish the new line-up's own crossfades and the amount ramps.
    auto& fading = proc.slots[3];
    timeBlocks (state, proc, 20, [&] {
        fading.previousType = 7;
        fading.fadeRemaining = fading.fadeLength / 2;
    });
}
BENCHMARK (BM_ProcessBlock_DearestLineUp);

void BM_ReferenceReverb (benchmark::State& state)
{
    juce::dsp::Reverb reverb;
    reverb.prepare ({ kSampleRate, (juce::uint32) kBlock, 2 });
    juce::AudioBuffer<float> buffer (2, kBlock);
    fillNoise (buffer);
    juce::ScopedNoDenormals noDenormals;
    timedLoop (state, [&] {
        juce::dsp::AudioBlock<float> block (buffer);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}
BENCHMARK (BM_ReferenceReverb);

// One row per effect type that has a unit.
void runUnit (benchmark::State& state, int id)
{
    auto fx = lv::createFx (id);
    fx->prepare (kSampleRate, kBlock, 2);
    fx->reset();
    fx->setParams ({ 0.5f, 0.5f, 0.5f });
    juce::AudioBuffer<float> buffer (2, kBlock), input (2, kBlock);
    fillNoise (input);

    // The units run with denormals flushed, as processBlock runs them.
    juce::ScopedNoDenormals noDenormals;
    timedLoop (state, [&] {
        buffer.makeCopyOf (input, true);
        fx->setBpm (120.0);
        float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        fx->process (channels, 2, kBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
}

const bool registered = [] {
    for (int id = 1; id <= 19; ++id)
        if (lv::createFx (id) != nullptr)
            benchmark::RegisterBenchmark (("BM_Fx/" + juce::String (id).paddedLeft ('0', 2) + "_"
                                           + juce::String (getFxTypeInfo (id).name).replaceCharacter (' ', '_')).toRawUTF8(),
                                          [id] (benchmark::State& s) { runUnit (s, id); });
    return true;
}();

} // namespace
