/*
 * Checks how audio samples become the levels of the 72 spectrum bands. A test feeds samples into
 * the processor's FIFO and then calls updateSpectrum, which drains them into the editor's
 * 1024-sample ring and refreshes bands; the test reads both directly. sineOnBin builds tones that
 * sit exactly on an analysis bin, and levelFor turns a peak magnitude into the level to expect.
 * The last two tests cover which bins a band reads and the sample rate behind that choice.
 */
#include "EditorTestSupport.h"
#include "SpectrumAnalyser.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Writes samples into the processor's output feed, as the audio thread does.
void feed (LurrenVimboProcessor& proc, const std::vector<float>& samples)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // A request that runs past the buffer's end comes back as two spans, and one that does not fit
    // comes back short, which the assertion below catches.
    proc.scopeFifo.prepareToWrite ((int) samples.size(), start1, size1, start2, size2);
    ASSERT_EQ (size1 + size2, (int) samples.size());

    for (int k = 0; k < size1; ++k)
        proc.scopeBuffer[(size_t) (start1 + k)] = samples[(size_t) k];
    for (int k = 0; k < size2; ++k)
        proc.scopeBuffer[(size_t) (start2 + k)] = samples[(size_t) (size1 + k)];

    // Makes the samples visible to the reader, so it has to follow the copying.
    proc.scopeFifo.finishedWrite (size1 + size2);
}

// A sine that completes exactly `bin` cycles in 1024 samples.
std::vector<float> sineOnBin (double bin, float amplitude, int length = 1024)
{
    std::vector<float> s ((size_t) length);
    for (int n = 0; n < length; ++n)
        s[(size_t) n] = amplitude * (float) std::sin (twoPi * bin * n / 1024.0);
    return s;
}

class EditorSpectrumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proc.setRateAndBufferSizeDetails (48000.0, 512);
        editor = std::make_unique<LurrenVimboEditor> (proc);
    }

    LurrenVimboProcessor proc;
    std::unique_ptr<LurrenVimboEditor> editor;
};

// Level of a band for a peak magnitude, from the display's dB scale.
float levelFor (double peak)
{
    // A peak of 256 counts as 0 dB and anything 72 dB or more below it as level 0, with clamping
    // at both ends. A peak of 255.75 is about -0.0085 dB and gives 0.99988.
    return (float) ((juce::jlimit (-72.0, 0.0, 20.0 * std::log10 (peak / 256.0)) + 72.0) / 72.0);
}
} // namespace

TEST_F (EditorSpectrumTest, FullScaleSineOnABinFillsItsBand)
{
    // Bin 17 is 796.9 Hz at 48 kHz, read by band 36 only.
    feed (proc, sineOnBin (17.0, 1.0f));
    editor->updateSpectrum();

    // The symmetric Hann window sums to 511.5, so the peak is 255.75, not 256.
    EXPECT_NEAR (editor->bands[36], levelFor (255.75), 3e-5f);
    // A peak of 256 would give exactly 1.0, so this bound tells the two window sums apart.
    EXPECT_LT (editor->bands[36], 0.99995f);
    EXPECT_LT (editor->bands[40], 0.5f);
    EXPECT_EQ (proc.scopeFifo.getNumReady(), 0);
}

TEST_F (EditorSpectrumTest, LevelsBetweenTheFloorAndTheReference)
{
    const struct { const char* name; float amplitude; float expected; } cases[] = {
        { "72 dB below the reference", (float) juce::Decibels::decibelsToGain (-72.0), 0.0f },
        { "80 dB below", (float) juce::Decibels::decibelsToGain (-80.0), 0.0f },
        { "36 dB below", (float) juce::Decibels::decibelsToGain (-36.0), levelFor (255.75 * juce::Decibels::decibelsToGain (-36.0)) },
        { "6 dB above, clipped", 2.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A second SetUp replaces the editor and with it the ring and bands, so one case's levels
        // do not carry over into the next.
        SetUp();
        feed (proc, sineOnBin (17.0, c.amplitude));
        editor->updateSpectrum();
        EXPECT_NEAR (editor->bands[36], c.expected, 1e-4f);

        if (c.expected == 0.0f)
        {
            for (size_t i = 0; i < 72; ++i)
                EXPECT_EQ (editor->bands[i], 0.0f) << "band " << i;
        }
    }
}

TEST_F (EditorSpectrumTest, SilenceLetsEveryBandFallByTheHoldFactor)
{
    std::vector<float> noise (1024);
    juce::Random random (7);
    for (auto& s : noise)
        s = random.nextFloat() * 2.0f - 1.0f;
    feed (proc, noise);
    editor->updateSpectrum();

    auto before = editor->bands;
    // Overwrites the whole ring with zeros at the first tick. The later ticks get no new samples
    // but still find a silent ring, so the bands keep falling: after three ticks 0.85 cubed, about
    // 0.61, of the start is left.
    feed (proc, std::vector<float> (1024, 0.0f));

    for (int tick = 0; tick < 3; ++tick)
    {
        editor->updateSpectrum();
        for (size_t i = 0; i < 72; ++i)
        {
            ASSERT_EQ (editor->bands[i], before[i] * 0.85f) << "band " << i << " tick " << tick;
            // Each tick is measured from the value just stored, repeating the same float
            // multiplication, which is what allows an exact comparison.
            before[i] = editor->bands[i];
        }
    }
}

TEST_F (EditorSpectrumTest, NoNewSamplesHoldsTheLevels)
{
    feed (proc, sineOnBin (40.0, 0.5f));
    editor->updateSpectrum();
    const auto first = editor->bands;
    const auto ring = editor->scopeRing;

    editor->updateSpectrum();
    EXPECT_EQ (editor->bands, first);
    EXPECT_EQ (editor->scopeRing, ring);
}

TEST_F (EditorSpectrumTest, RingKeepsTheLatest1024WithTheOldestAtTheIndex)
{
    std::vector<float> ramp (5000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;

    // Two writes so the FIFO's read spans its wrap-around too.
    feed (proc, std::vector<float> (6000, -1.0f));
    editor->updateSpectrum();
    feed (proc, ramp);
    editor->updateSpectrum();

    EXPECT_EQ (proc.scopeFifo.getNumReady(), 0);
    // 11000 % 1024 is 760, so slot 760 holds the oldest kept sample, 3976, and slot 759 the
    // newest, 4999.
    EXPECT_EQ (editor->scopeRingIndex, (6000 + 5000) % 1024);

    for (int k = 0; k < 1024; ++k)
        ASSERT_EQ (editor->scopeRing[(size_t) ((editor->scopeRingIndex + k) % 1024)], (float) (5000 - 1024 + k)) << k;
}

TEST (EditorSpectrumBands, BinRowsAtCommonRates)
{
    using Bins = std::pair<int, int>;
    // The upper bin is exclusive: { 17, 18 } is bin 17 alone. At 48 kHz a bin is 46.875 Hz wide
    // and bands 0 to 10 share bin 1; at 192 kHz bins are four times as wide and the run grows to
    // band 26. At 22.05 kHz the top bands are held at bin 511.
    const struct { double rate; int firstBand, lastBand; Bins bins; } cases[] = {
        { 48000.0, 0, 10, { 1, 2 } },
        { 48000.0, 36, 36, { 17, 18 } },
        { 48000.0, 50, 50, { 54, 59 } },
        { 48000.0, 71, 71, { 314, 341 } },
        { 44100.0, 0, 9, { 1, 2 } },
        { 192000.0, 0, 26, { 1, 2 } },
        { 22050.0, 68, 71, { 511, 512 } },
    };

    for (const auto& c : cases)
        for (int band = c.firstBand; band <= c.lastBand; ++band)
            EXPECT_EQ (spectrumBandBins (band, c.rate), c.bins) << "band " << band << " at " << c.rate;

    // The first band past the bin-1 run reads further up.
    EXPECT_NE (spectrumBandBins (11, 48000.0), Bins (1, 2));
    EXPECT_NE (spectrumBandBins (10, 44100.0), Bins (1, 2));
    EXPECT_NE (spectrumBandBins (27, 192000.0), Bins (1, 2));

    // Every band reads at least one bin inside 1 to 511.
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int band = 0; band < 72; ++band)
        {
            const auto [low, high] = spectrumBandBins (band, rate);
            EXPECT_GE (low, 1);
            EXPECT_GT (high, low);
            EXPECT_LE (high, 512);
        }
}

TEST (EditorSpectrumRate, UnpreparedProcessorCountsAs44100)
{
    const auto bandsAt = [] (double rate)
    {
        LurrenVimboProcessor proc;
        if (rate > 0.0)
            proc.setRateAndBufferSizeDetails (rate, 512);
        LurrenVimboEditor editor (proc);
        feed (proc, sineOnBin (30.0, 1.0f));
        editor.updateSpectrum();
        return editor.bands;
    };

    const auto unprepared = bandsAt (0.0);
    EXPECT_EQ (unprepared, bandsAt (44100.0));
    // Shows that the rate matters for this tone, without which the equality above would prove
    // little: bin 30 is 1292 Hz at 44.1 kHz but 1406 Hz at 48 kHz.
    EXPECT_NE (unprepared, bandsAt (48000.0));
}
