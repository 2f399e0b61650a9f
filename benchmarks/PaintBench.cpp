// The editor's per-tick work against its 33 ms budget: a full repaint of the 760 by 500 window,
// cards and buttons included, in JUCE's software renderer, tier by tier, and the spectrum
// analysis. The "xTick" counter is the mean time per paint as a fraction of one tick.
//
// "scale" is the host's display scale in percent: the window is painted into an image of its
// size times the scale, through a context scaled as JUCE scales an editor the host has given a
// content scale factor.
//
// Every paint is one tick later than the one before (the rays turn, the sparkles pulse) and
// sees a new spectrum, except in the idle rows. "cold:1" rows paint the other tiers first, untimed, so each timed paint
// is the first one after a tier change and a shake, with nothing cached for it; "cold:0" rows
// paint the same tier again and again.

#include "BenchSupport.h"
#include "LurrenVimboEditor.h"
#include "LurrenVimboProcessor.h"
#include "unit/EditorTestSupport.h"
#include <benchmark/benchmark.h>
#include <array>
#include <memory>

namespace
{
constexpr double kTickNanos = 33.0e6;

// An open editor with four cards, driven tick by tick by the benchmark's own clock.
struct PaintRig
{
    PaintRig (int tierToPaint, int scalePercent)
        : tier (tierToPaint),
          scale ((float) scalePercent / 100.0f),
          image (juce::Image::ARGB, juce::roundToInt (760.0f * scale), juce::roundToInt (500.0f * scale), true,
                 juce::SoftwareImageType())
    {
        const int types[4] = { 1, 3, 8, 13 }; // one of each rarity
        for (int i = 0; i < 4; ++i)
        {
            proc.slots[(size_t) i].store (types[i], { 0.5f, 0.5f, 0.5f });
            proc.setParam ("amt" + juce::String (i), 35.0f + 15.0f * (float) i);
            proc.setParam (LurrenVimboProcessor::bypassParamId (i), 0.0f);
        }
        proc.setParam ("mix", 70.0f);
        proc.lastPullRarity.store (tier);

        editor = std::make_unique<lvtest::ClockedEditor> (proc);
        editor->timerCallback();

        // Two lively spectra in turn, as if audio were playing.
        juce::Random random (3);
        for (auto& spectrum : spectra)
            for (auto& band : spectrum)
                band = random.nextFloat();
    }

    void nextTick()
    {
        editor->now += 33.0;
        if (liveSpectrum)
            editor->bands = spectra[(size_t) (++frame & 1)];
    }

    void paint()
    {
        juce::Graphics g (image);
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, true);
    }

    // Paints the three other tiers with the capsule shaken, as the frames before a pull's
    // flash would be, so that the next paint finds no layer of its tier and no shadow ready.
    void paintOtherTiers()
    {
        const auto pullStart = editor->pullStartMs;
        const auto pullAt = editor->pullElapsed;
        editor->pullStartMs = editor->now - 100.0;
        editor->pullElapsed = 0.1f;

        for (int other = 1; other < 4; ++other)
        {
            proc.lastPullRarity.store ((tier + other) % 4);
            paint();
        }

        proc.lastPullRarity.store (tier);
        editor->pullStartMs = pullStart;
        editor->pullElapsed = pullAt;
    }

    const int tier;
    const float scale;
    LurrenVimboProcessor proc;
    std::unique_ptr<lvtest::ClockedEditor> editor;
    std::array<std::array<float, 72>, 2> spectra {};
    int frame = 0;
    bool liveSpectrum = true;
    juce::Image image;
};

// Times one paint per iteration; `before` runs first, untimed.
template <typename Before>
void timePaints (benchmark::State& state, PaintRig& rig, Before&& before)
{
    const bool cold = state.range (1) != 0;
    rig.paint();

    lvbench::timedLoop (state, "xTick", kTickNanos, [&] { rig.paint(); }, [&]
    {
        rig.nextTick();
        before();
        if (cold)
            rig.paintOtherTiers();
    });
}

void BM_EditorPaint (benchmark::State& state)
{
    PaintRig rig ((int) state.range (0), (int) state.range (2));
    timePaints (state, rig, [] {});
}

// An idle editor: no audio arrives, so the spectrum holds still, and nothing else changes.
void BM_EditorPaintIdle (benchmark::State& state)
{
    PaintRig rig ((int) state.range (0), (int) state.range (2));
    rig.liveSpectrum = false;
    timePaints (state, rig, [] {});
}

// The pull animation's frames, one tick apart, from `from` up to `to` seconds into it, over
// and over; the tier stays, as under the global lock.
void paintPullFrames (benchmark::State& state, double from, double to)
{
    PaintRig rig ((int) state.range (0), (int) state.range (2));
    double elapsed = from;
    timePaints (state, rig, [&]
    {
        rig.editor->pullStartMs = rig.editor->now - elapsed * 1000.0;
        rig.editor->pullElapsed = (float) elapsed;
        elapsed += 0.033;
        if (elapsed >= to)
            elapsed = from;
    });
}

void BM_EditorPaintPullShake (benchmark::State& state) { paintPullFrames (state, 0.0, 0.45); }
void BM_EditorPaintPullReveal (benchmark::State& state) { paintPullFrames (state, 0.45, 1.0); }

void paintRows (benchmark::internal::Benchmark* b)
{
    b->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 100, 150, 200 } })
        ->ArgNames ({ "tier", "cold", "scale" })
        ->Unit (benchmark::kMillisecond);
}
BENCHMARK (BM_EditorPaint)->Apply (paintRows);
BENCHMARK (BM_EditorPaintIdle)->Apply (paintRows);
BENCHMARK (BM_EditorPaintPullShake)->Apply (paintRows);
BENCHMARK (BM_EditorPaintPullReveal)->Apply (paintRows);

void BM_EditorUpdateSpectrum (benchmark::State& state)
{
    LurrenVimboProcessor proc;
    proc.setRateAndBufferSizeDetails (48000.0, 512);
    auto editor = std::make_unique<LurrenVimboEditor> (proc);

    // One tick's worth of output at 48 kHz arrives before every analysis.
    constexpr int perTick = 1600;
    juce::Random random (5);

    lvbench::timedLoop (state, "xTick", kTickNanos, [&]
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
