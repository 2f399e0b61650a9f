#include "DelayFx.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>

namespace lv
{

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double wowRadiansPerSecond = 3.7699111843077517; // 0.6 Hz
constexpr double wowDepthSeconds = 0.0015;
} // namespace

DelayFx::DelayFx (bool tapeMode) : isTape (tapeMode) {}

void DelayFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    (void) maxBlockSize;
    (void) numChannels;
    sampleRate = newSampleRate;

    // Two seconds plus a few samples of headroom, for both channels even in mono, so a later
    // stereo call never finds a missing ring.
    const int size = std::max (8, 8 + (int) (2.0 * sampleRate));
    for (auto& line : lines)
        line.buffer.assign ((size_t) size, 0.0f);
    written = 0;
    reset();
}

void DelayFx::reset()
{
    // Writing starts at 0 after a reset, so only the first `written` samples can be other than 0.
    // A slot resets a unit whose output is not finite, possibly on every block; this keeps that
    // to the cost of the block instead of two seconds of ring.
    for (auto& line : lines)
    {
        std::fill_n (line.buffer.begin(), written, 0.0f);
        line.writePos = 0;
    }
    written = 0;
    lpState[0] = lpState[1] = 0.0f;
    wowPhase = 0.0;
}

void DelayFx::setParams (const FxParams& params)
{
    if (isTape)
    {
        time = juce::jmap (params.p0, 0.2f, 0.55f);
        feedback = juce::jmap (params.p1, 0.35f, 0.65f);
        tone = juce::jmap (params.p2, 0.15f, 0.35f);
        pingPong = false;
    }
    else
    {
        time = juce::jmap (params.p0, 0.12f, 0.5f);
        feedback = juce::jmap (params.p1, 0.2f, 0.55f);
        tone = 1.0f;
        pingPong = params.p2 > 0.5f;
    }
}

void DelayFx::process (float** channels, int numChannels, int numSamples)
{
    // A new time is picked up once per call, so it jumps at a block boundary.
    const float delaySamples = (float) ((double) time * sampleRate);
    const double wowStep = wowRadiansPerSecond / sampleRate;

    const int nc = std::min (numChannels, 2);
    written = std::min (written + numSamples, (int) lines[0].buffer.size());
    const bool swapFeedback = pingPong && nc == 2;

    for (int i = 0; i < numSamples; ++i)
    {
        float wow = 0.0f;
        if (isTape)
        {
            wow = (float) (std::sin (wowPhase) * (sampleRate * wowDepthSeconds));
            wowPhase += wowStep;
            if (wowPhase > twoPi)
                wowPhase -= twoPi;
        }

        const float d = delaySamples + wow;

        // Read every channel before writing any, so ping-pong feeds each from the other's past.
        float read[2] { 0.0f, 0.0f };
        for (int c = 0; c < nc; ++c)
            read[c] = readDelayed (lines[c], d);

        for (int c = 0; c < nc; ++c)
        {
            float w = read[swapFeedback ? 1 - c : c];
            if (isTape)
                w = std::tanh (onePoleStep (lpState[c], w, tone) * 1.2f);

            pushSample (lines[c], w * feedback + channels[c][i]);
            channels[c][i] = read[c];
        }
    }
}

} // namespace lv
