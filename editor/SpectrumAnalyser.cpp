/*
 * Turns the processor's latest samples into the 72 bar levels that the ring draws. updateSpectrum
 * drains the scope FIFO into a ring of 1024 samples, windows and transforms it, then takes the
 * loudest bin of each band. The ring persists between calls, so a call with few new samples still
 * analyses a full window.
 */
#include "SpectrumAnalyser.h"
#include "LurrenVimboEditor.h"

namespace
{
constexpr int kRingSize = 1024;
constexpr int kNumBands = 72;

int binOf (float frequency, double sampleRate)
{
    return (int) ((double) (frequency * (float) kRingSize) / sampleRate);
}
} // namespace

std::pair<int, int> spectrumBandBins (int band, double sampleRate)
{
    // 72 logarithmic bands from 40 Hz up to 400 times that, 16 kHz.
    const float fLow = 40.0f * std::pow (400.0f, (float) band / (float) kNumBands);
    const float fHigh = 40.0f * std::pow (400.0f, (float) (band + 1) / (float) kNumBands);

    // Bin 0, the constant offset, is skipped, and each band gets at least one bin. At 48 kHz band
    // 0 starts at bin 0.85, which becomes bins 1 to 2, end excluded.
    const int binLow = juce::jlimit (1, kRingSize / 2 - 1, binOf (fLow, sampleRate));
    const int binHigh = juce::jlimit (binLow + 1, kRingSize / 2, binOf (fHigh, sampleRate));
    return { binLow, binHigh };
}

void LurrenVimboEditor::updateSpectrum()
{
    auto& fifo = proc.scopeFifo;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

    const auto push = [this] (float sample)
    {
        scopeRing[(size_t) scopeRingIndex] = sample;
        scopeRingIndex = (scopeRingIndex + 1) % kRingSize;
    };

    for (int k = 0; k < size1; ++k)
        push (proc.scopeBuffer[(size_t) (start1 + k)]);
    for (int k = 0; k < size2; ++k)
        push (proc.scopeBuffer[(size_t) (start2 + k)]);

    // Frees the space for the writer, so it must come after the copying.
    fifo.finishedRead (size1 + size2);

    // Symmetric Hann window over the ring, oldest sample first.
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    for (int i = 0; i < kRingSize; ++i)
    {
        const float w = 0.5f - 0.5f * std::cos (twoPi * (float) i / 1023.0f);
        fftData[(size_t) i] = w * scopeRing[(size_t) ((scopeRingIndex + i) % kRingSize)];
    }
    std::fill (fftData.begin() + kRingSize, fftData.end(), 0.0f);

    fft.performFrequencyOnlyForwardTransform (fftData.data());

    double sampleRate = proc.getSampleRate();
    if (! (sampleRate > 0.0))
        sampleRate = 44100.0;

    for (int i = 0; i < kNumBands; ++i)
    {
        const auto [binLow, binHigh] = spectrumBandBins (i, sampleRate);

        float peak = 0.0f;
        for (int b = binLow; b < binHigh; ++b)
            peak = juce::jmax (peak, fftData[(size_t) b]);

        // A full-scale sine gives about 1024 / 2 * 0.5 = 256 after the Hann window, which makes it
        // 0 dB.
        const float x = peak / 256.0f;
        const float dB = x > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (x)) : -100.0f;
        const float level = (juce::jlimit (-72.0f, 0.0f, dB) + 72.0f) / 72.0f;

        auto& band = bands[(size_t) i];
        // Rises at once, but falls by at most 15 % per call: 0.8 drops to 0.68 in silence.
        band = juce::jmax (band * 0.85f, level);
    }
}
