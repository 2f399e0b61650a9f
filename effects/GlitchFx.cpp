#include "GlitchFx.h"
#include "TempoPieces.h"
#include <algorithm>

namespace lv
{

void GlitchFx::prepare (double newSampleRate, int, int)
{
    sampleRate = newSampleRate;
    capacity = (int) sampleRate + 1;

    for (auto& b : buffers)
        b.assign ((size_t) capacity, 0.0f);

    reset();
}

void GlitchFx::reset()
{
    // The generator is left alone so every instance keeps its own sequence.
    for (auto& b : buffers)
        std::fill (b.begin(), b.end(), 0.0f);

    pos = 0;
    repeatsLeft = 0;
    firstRepeat = false;
    sliceLength = computeSliceLength();
}

void GlitchFx::setParams (const FxParams& params)
{
    probability = juce::jmap (params.p0, 0.3f, 0.7f);
    division = params.p1 < 0.5f ? 4 : 8;
    reverse = params.p2 > 0.7f;
}

void GlitchFx::setBpm (double newBpm)
{
    bpm = tempoOrDefault (newBpm);
}

int GlitchFx::computeSliceLength() const noexcept
{
    return pieceLength ((60.0 / bpm) / (double) division * sampleRate, capacity);
}

void GlitchFx::process (float** channels, int numChannels, int numSamples)
{
    const int fade = fadeSamples (sampleRate, 0.002);

    for (int i = 0; i < numSamples; ++i)
    {
        if (repeatsLeft > 0)
        {
            const int index = reverse ? sliceLength - 1 - pos : pos;
            const float gain = edgeFadeGain (pos, sliceLength, fade);

            // Where a repeat meets live audio (the start of the first, the end of the last) the
            // live input crossfades with it instead of being cut; between repeats it stays out.
            const bool meetsLive = (firstRepeat && pos < fade) || (repeatsLeft == 1 && pos > sliceLength - fade);

            if (meetsLive)
            {
                const float liveGain = 1.0f - gain;
                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] = gain * buffers[c][(size_t) index] + liveGain * channels[c][i];
            }
            else
            {
                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] = gain * buffers[c][(size_t) index];
            }
        }
        else
        {
            for (int c = 0; c < numChannels; ++c)
                buffers[c][(size_t) pos] = channels[c][i];
        }

        if (++pos >= sliceLength)
        {
            pos = 0;

            if (repeatsLeft > 0)
            {
                --repeatsLeft;
                firstRepeat = false;
            }
            else
            {
                // Draws happen only here, at the end of a recorded slice: a float always, and
                // the repeat count only when the slice is to be repeated.
                const float r = random.nextFloat();
                if (probability > r)
                    repeatsLeft = random.nextInt (3) + 1;
                firstRepeat = repeatsLeft > 0;
            }

            // A repeat must replay the slice at its recorded length, so the length only
            // changes where recording resumes.
            if (repeatsLeft == 0)
                sliceLength = computeSliceLength();
        }
    }
}

} // namespace lv
