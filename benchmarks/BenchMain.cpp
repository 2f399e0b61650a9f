/*
 * Times one stereo block of juce::dsp::Reverb, prints the figure in the benchmark context, then
 * runs the registered benchmarks, whose xReverb ratios divide by the same cached figure.
 */
#include "BenchSupport.h"
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <vector>

namespace lvbench
{

double referenceReverbNanos()
{
    // The static is filled on the first call, which main makes before it runs the benchmarks, so
    // the measurement does not land inside a timed loop.
    static const double nanos = [] {
        juce::dsp::Reverb reverb;
        reverb.prepare ({ kSampleRate, (juce::uint32) kBlock, 2 });
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        // The median of several timed runs, with denormals flushed as in processBlock.
        juce::ScopedNoDenormals noDenormals;
        std::vector<double> runs;
        for (int run = 0; run < 9; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < 400; ++k)
            {
                juce::dsp::AudioBlock<float> block (buffer);
                reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
            }
            runs.push_back (std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() / 400.0);
        }
        // Nine sorted runs put the median at index 9 / 2 = 4, so a few slow runs hardly shift the
        // reference.
        std::sort (runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return nanos;
}

} // namespace lvbench

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::AddCustomContext ("reference", "one juce::dsp::Reverb, 512-sample stereo block at 48 kHz: "
                                                  + std::to_string (lvbench::referenceReverbNanos()) + " ns");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
