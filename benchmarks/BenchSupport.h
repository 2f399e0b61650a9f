#pragma once

// Every row reports its cost per 512-sample stereo block at 48 kHz as a ratio to one
// juce::dsp::Reverb processing the same block, measured once in the same run.

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#include <chrono>
#include <type_traits>
#include <utility>

namespace lvbench
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;

// Nanoseconds one juce::dsp::Reverb takes for one stereo block.
double referenceReverbNanos();

struct NothingBefore
{
    void operator()() const {}
};

// Times the loop body and sets `counter` to the mean time per iteration over referenceNanos.
// `before` runs ahead of each timed body, with the benchmark's own timer paused too.
template <typename Body, typename Before = NothingBefore>
void timedLoop (benchmark::State& state, const char* counter, double referenceNanos, Body&& body, Before&& before = {})
{
    using clock = std::chrono::steady_clock;
    constexpr bool hasBefore = ! std::is_same_v<std::decay_t<Before>, NothingBefore>;
    double total = 0;
    for (auto _ : state)
    {
        if constexpr (hasBefore)
        {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        const auto start = clock::now();
        body();
        total += std::chrono::duration<double, std::nano> (clock::now() - start).count();
    }
    if (state.iterations() > 0)
        state.counters[counter] = total / (double) state.iterations() / referenceNanos;
}

// The same, as the "xReverb" ratio to one reverb block.
template <typename Body>
void timedLoop (benchmark::State& state, Body&& body)
{
    timedLoop (state, "xReverb", referenceReverbNanos(), std::forward<Body> (body));
}

} // namespace lvbench
