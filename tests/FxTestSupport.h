#pragma once

// Small helpers for driving effect units directly in tests.

#include "effects/Fx.h"
#include "effects/FxTypes.h"
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace lvtest
{

constexpr double twoPi = 6.283185307179586;

// A two-channel signal held as plain vectors, handed to units as float**.
struct StereoSignal
{
    explicit StereoSignal (int numSamples, float value = 0.0f)
        : left ((size_t) numSamples, value), right ((size_t) numSamples, value) {}

    float** pointers() { ptrs[0] = left.data(); ptrs[1] = right.data(); return ptrs; }
    int size() const { return (int) left.size(); }

    std::vector<float> left, right;
    float* ptrs[2] {};
};

inline void fillWhiteNoise (StereoSignal& s, juce::Random& random, float level = 1.0f)
{
    for (int i = 0; i < s.size(); ++i)
    {
        s.left[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * level;
        s.right[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * level;
    }
}

// Runs the whole signal through the unit in blocks of at most blockSize samples.
inline void processInBlocks (lv::Fx& fx, StereoSignal& s, int numChannels, int blockSize)
{
    for (int start = 0; start < s.size(); start += blockSize)
    {
        const int n = std::min (blockSize, s.size() - start);
        float* ch[2] = { s.left.data() + start, s.right.data() + start };
        fx.process (ch, numChannels, n);
    }
}

// Runs the signal, or the part from..to, the way a slot does for the tempo-synced units: the
// tempo right before every block.
inline void runAtTempo (lv::Fx& fx, StereoSignal& s, int numChannels, int blockSize, double bpm, int from = 0, int to = -1)
{
    if (to < 0)
        to = s.size();
    for (int start = from; start < to; start += blockSize)
    {
        const int n = std::min (blockSize, to - start);
        float* ch[2] = { s.left.data() + start, s.right.data() + start };
        fx.setBpm (bpm);
        fx.process (ch, numChannels, n);
    }
}

// Runs numSamples of silence through the unit and returns what comes out.
inline StereoSignal processSilence (lv::Fx& fx, int numChannels, int numSamples, int blockSize)
{
    StereoSignal s (numSamples);
    processInBlocks (fx, s, numChannels, blockSize);
    return s;
}

// Fills the unit with numSamples of white noise, then resets it.
inline void runNoiseThenReset (lv::Fx& fx, int numChannels, int numSamples, int blockSize, juce::Random& random,
                               float level = 1.0f)
{
    StereoSignal noise (numSamples);
    fillWhiteNoise (noise, random, level);
    processInBlocks (fx, noise, numChannels, blockSize);
    fx.reset();
}

// What a unit gives for silence after noise and a reset: anything it left ringing.
inline StereoSignal silenceAfterReset (lv::Fx& fx, int numChannels, int blockSize, int noiseSamples, int silentSamples,
                                       juce::int64 seed)
{
    juce::Random random (seed);
    runNoiseThenReset (fx, numChannels, noiseSamples, blockSize, random);
    return processSilence (fx, numChannels, silentSamples, blockSize);
}

// The same input through one unit on channel 0 alone and through another on both channels. The
// mono run's channel 1 holds `marker`, which that run must leave alone.
struct MonoStereoRun
{
    StereoSignal mono, stereo;
};

inline MonoStereoRun runMonoAndStereo (lv::Fx& mono, lv::Fx& stereo, const StereoSignal& input, float marker, int blockSize)
{
    MonoStereoRun run { input, input };
    std::fill (run.mono.right.begin(), run.mono.right.end(), marker);
    processInBlocks (mono, run.mono, 1, blockSize);
    processInBlocks (stereo, run.stereo, 2, blockSize);
    return run;
}

// The same for the tempo-synced units, with the tempo before every block; here the mono run's
// channel 1 keeps the input, which that run must leave alone.
inline MonoStereoRun runMonoAndStereoAtTempo (lv::Fx& mono, lv::Fx& stereo, const StereoSignal& input, int blockSize,
                                              double bpm)
{
    MonoStereoRun run { input, input };
    runAtTempo (mono, run.mono, 1, blockSize, bpm);
    runAtTempo (stereo, run.stereo, 2, blockSize, bpm);
    return run;
}

// White noise on both channels through the unit on channel 0 alone, which must leave channel 1
// as it was: `in` holds the signal as it went in, `out` as it came out.
struct MonoNoiseRun
{
    StereoSignal in, out;
};

inline MonoNoiseRun runMonoOnNoise (lv::Fx& fx, int numSamples, int blockSize, juce::int64 seed)
{
    juce::Random random (seed);
    MonoNoiseRun run { StereoSignal (numSamples), StereoSignal (numSamples) };
    fillWhiteNoise (run.in, random);
    run.out = run.in;
    processInBlocks (fx, run.out, 1, blockSize);
    return run;
}

// prepare() then reset() then setParams(), the order a slot uses on activation.
inline void activate (lv::Fx& fx, double sampleRate, int maxBlock, int numChannels, lv::FxParams params)
{
    fx.prepare (sampleRate, maxBlock, numChannels);
    fx.reset();
    fx.setParams (params);
}

// For the units on JUCE processors, which ramp a change of settings over some milliseconds:
// activated as a slot does it, then, after runSeconds of silence where a reset alone does not
// land the ramps (the reverb), reset, so that a measurement sees the settings themselves.
inline void activateSettled (lv::Fx& fx, double sampleRate, int maxBlock, int numChannels, lv::FxParams params,
                             double runSeconds = 0.0)
{
    activate (fx, sampleRate, maxBlock, numChannels, params);
    if (runSeconds > 0.0)
        processSilence (fx, numChannels, (int) (runSeconds * sampleRate), maxBlock);
    fx.reset();
}

// For the tempo-synced units: the tempo and settings first, so the first piece after prepare()
// and reset() already follows them.
inline void prepareAtTempo (lv::Fx& fx, double sampleRate, double bpm, lv::FxParams params)
{
    fx.setBpm (bpm);
    fx.setParams (params);
    fx.prepare (sampleRate, 512, 2);
    fx.reset();
}

// Gain at position p of a piece of `length` samples with linear fades of `fade` samples at both
// ends, the fade-in winning where they overlap.
inline float expectedEdgeFade (int p, int length, int fade)
{
    if (p < fade)
        return (float) p / (float) fade;
    if (p > length - fade)
        return (float) (length - p) / (float) fade;
    return 1.0f;
}

// For the units that mix half of the dry signal into a JUCE processor's output: runs `input`
// through the unit and through `wet`, a JUCE processor set up fully wet, in blocks of both
// channels, and returns the largest difference over both channels between the unit's output
// and an even mix of the input and wet's output.
template <typename JuceProcessor>
float worstDifferenceFromHalfWet (lv::Fx& fx, JuceProcessor& wet, const StereoSignal& input, int blockSize)
{
    StereoSignal out = input, processed = input;
    processInBlocks (fx, out, 2, blockSize);
    for (int start = 0; start < processed.size(); start += blockSize)
    {
        float* ch[2] = { processed.left.data() + start, processed.right.data() + start };
        juce::dsp::AudioBlock<float> b (ch, 2, (size_t) std::min (blockSize, processed.size() - start));
        wet.process (juce::dsp::ProcessContextReplacing<float> (b));
    }

    float worst = 0.0f;
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        worst = std::max (worst, std::abs (out.left[i] - (0.5f * input.left[i] + 0.5f * processed.left[i])));
        worst = std::max (worst, std::abs (out.right[i] - (0.5f * input.right[i] + 0.5f * processed.right[i])));
    }
    return worst;
}

inline bool allFinite (const std::vector<float>& v)
{
    for (auto x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

inline float peakAbs (const std::vector<float>& v, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}

} // namespace lvtest
