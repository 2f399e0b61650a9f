// The editor's per-tick work against its 33 ms budget: a full repaint of the 760 by 500 window
// in JUCE's software renderer, tier by tier, and the spectrum analysis. The "xTick" counter is
// the mean time per iteration as a fraction of one tick.

#include "BenchSupport.h"
#include "LurrenVimboEditor.h"
#include "LurrenVimboProcessor.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace
{
constexpr double kTickNanos = 33.0e6;

template <typename Body>
void timedAgainstTick (benchmark::State& state, Body&& body)
{
    lvbench::timedLoop (state, "xTick", kTickNanos, std::forward<Body> (body));
}

void BM_EditorPaint (benchmark::State& state)
{
    LurrenVimboProcessor proc;
    proc.lastPullRarity.store ((int) state.range (0));
    auto editor = std::make_unique<LurrenVimboEditor> (proc);

    // A lively spectrum, so the bars have their varied lengths.
    juce::Random random (3);
    for (auto& band : editor->bands)
        band = random.nextFloat();

    juce::Image image (juce::Image::ARGB, 760, 500, true, juce::SoftwareImageType());

    timedAgainstTick (state, [&]
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    });
}
BENCHMARK (BM_EditorPaint)->DenseRange (0, 3)->ArgName ("tier")->Unit (benchmark::kMillisecond);

void BM_EditorUpdateSpectrum (benchmark::State& state)
{
    LurrenVimboProcessor proc;
    proc.setRateAndBufferSizeDetails (48000.0, 512);
    auto editor = std::make_unique<LurrenVimboEditor> (proc);

    // One tick's worth of output at 48 kHz arrives before every analysis.
    constexpr int perTick = 1600;
    juce::Random random (5);

    timedAgainstTick (state, [&]
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        proc.scopeFifo.prepareToWrite (perTick, start1, size1, start2, size2);
        for (int k = 0; k < size1; ++k)
            proc.scopeBuffer[(size_t) (start1 + k)] = random.nextFloat() - 0.5f;
        for (int k = 0; k < size2; ++k)
            proc.scopeBuffer[(size_t) (start2 + k)] = random.nextFloat() - 0.5f;
        proc.scopeFifo.finishedWrite (size1 + size2);

        editor->updateSpectrum();
    });
}
BENCHMARK (BM_EditorUpdateSpectrum)->Unit (benchmark::kMicrosecond);
} // namespace
