// Restoring wide saved states: a flat tree of N attributes on the root, or N empty children of
// it, each restored through the host's path and saved again. The time per restore is reported
// as a ratio to restoring an ordinary saved state in the same run; between the rows of one kind
// it must grow no faster than N (or stay flat, where the tree is refused).

#include "BenchSupport.h"
#include "processor/LurrenVimboProcessor.h"
#include "processor/StateText.h"
#include <string>

namespace
{
using namespace lvbench;

std::string wideState (bool attributes, int n)
{
    std::string text = "<LurrenVimbo";
    if (attributes)
        for (int i = 0; i < n; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";
    text += ">";
    if (! attributes)
        for (int i = 0; i < n; ++i)
            text += "<c/>";
    return text + R"(<PARAM id="mix" value="40.0"/><SLOTS pull="1"><SLOT type="4"/></SLOTS></LurrenVimbo>)";
}

double restoreNanos (LurrenVimboProcessor& proc, const juce::MemoryBlock& state)
{
    const auto start = std::chrono::steady_clock::now();
    proc.setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock saved;
    proc.getStateInformation (saved);
    benchmark::DoNotOptimize (saved.getData());
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
}

double ordinaryRestoreNanos()
{
    static const double nanos = [] {
        LurrenVimboProcessor proc;
        juce::MemoryBlock state;
        proc.getStateInformation (state);
        double best = 1e300;
        for (int k = 0; k < 200; ++k)
            best = std::min (best, restoreNanos (proc, state));
        return best;
    }();
    return nanos;
}

void restoreWide (benchmark::State& state, bool attributes)
{
    const auto text = wideState (attributes, (int) state.range (0));
    const auto wrapped = lv::wrapStateText (text.data(), text.size());
    LurrenVimboProcessor proc;
    double total = 0;
    for (auto _ : state)
        total += restoreNanos (proc, wrapped);
    state.counters["xOrdinary"] = total / (double) state.iterations() / ordinaryRestoreNanos();
    state.counters["bytes"] = (double) text.size();
}

void BM_RestoreWideAttributes (benchmark::State& state) { restoreWide (state, true); }
void BM_RestoreWideChildren (benchmark::State& state) { restoreWide (state, false); }
} // namespace

BENCHMARK (BM_RestoreWideAttributes)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreWideChildren)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
