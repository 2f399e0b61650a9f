#include "ReverseFx.h"
#include "TempoPieces.h"
#include <algorithm>
#include <utility>

namespace lv
{

void ReverseFx::prepare (double newSampleRate, int, int)
{
    sampleRate = newSampleRate;
    capacity = 1 + (int) (2.0 * sampleRate);

    for (int c = 0; c < 2; ++c)
    {
        recordBuf[c].assign ((size_t) capacity, 0.0f);
        playBuf[c].assign ((size_t) capacity, 0.0f);
    }

    reset();
}

void ReverseFx::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (recordBuf[c].begin(), recordBuf[c].end(), 0.0f);
        std::fill (playBuf[c].begin(), playBuf[c].end(), 0.0f);
    }

    pos = 0;
    segmentLength = computeSegmentLength();
}

void ReverseFx::setParams (const FxParams& params)
{
    // Only the beat count; the running segment keeps its length until the next boundary.
    beats = params.p0 < 0.33f ? 0.5f : (params.p0 < 0.66f ? 1.0f : 2.0f);
}

void ReverseFx::setBpm (double newBpm)
{
    bpm = tempoOrDefault (newBpm);
}

int ReverseFx::computeSegmentLength() const noexcept
{
    return pieceLength ((60.0 / bpm) * (double) beats * sampleRate, capacity);
}

void ReverseFx::process (float** channels, int numChannels, int numSamples)
{
    const int fade = fadeSamples (sampleRate, 0.005);

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = edgeFadeGain (pos, segmentLength, fade);
        const int readIndex = segmentLength - 1 - pos;

        for (int c = 0; c < numChannels; ++c)
        {
            recordBuf[c][(size_t) pos] = channels[c][i];
            channels[c][i] = gain * playBuf[c][(size_t) readIndex];
        }

        if (++pos >= segmentLength)
        {
            pos = 0;

            // The segment just recorded plays next; swapping hands over ownership without
            // copying. Channels not being processed keep their arrays as they are.
            for (int c = 0; c < numChannels; ++c)
                std::swap (recordBuf[c], playBuf[c]);

            segmentLength = computeSegmentLength();
        }
    }
}

} // namespace lv
