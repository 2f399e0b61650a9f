/*
 * Sends each sample through a swept delay line, a high-pass, two low-passes and a rounded tanh
 * curve, then adds noise. prepare() must run before setParams(), which scales its results by the
 * sample rate; after a rate change the settings have to be applied again. Filter states are kept
 * per channel, while the wow phase, the hold toggle and the random generator are shared, so wow
 * and hold stay aligned across channels.
 */
#include "LoFiFx.h"
#include "OscPhase.h"

#include <algorithm>
#include <cmath>

namespace lv
{

void LoFiFx::prepare (double newSampleRate, int maxBlockSize, int numChannels)
{
    (void) maxBlockSize;
    (void) numChannels;

    sampleRate = newSampleRate;

    // 50 ms is far more than the deepest wow needs (about 3 ms plus two samples).
    const int size = std::max (8, (int) (0.05 * sampleRate));
    for (auto& line : lines)
        line.buffer.assign ((size_t) size, 0.0f);

    reset();
}

void LoFiFx::reset()
{
    for (auto& line : lines)
        clearRing (line);

    for (int c = 0; c < 2; ++c)
    {
        crackle[c] = 0.0f;
        held[c] = 0.0f;
        lp2[c] = 0.0f;
        lp1[c] = 0.0f;
        hpIn[c] = 0.0f;
        hpOut[c] = 0.0f;
    }

    toggle = 0;
    wowPhase = 0.0f;
}

void LoFiFx::setParams (const FxParams& params)
{
    const float s = (float) sampleRate;
    const float p0 = params.p0, p1 = params.p1, p2 = params.p2;

    // The high-pass rises with the low-pass so the band keeps its width.
    lpCoef = 1.0f - std::exp ((std::pow (2.0f, p0) * 2500.0f) * -twoPiF / s);
    hpCoef = std::exp ((150.0f * p0 + 150.0f) * -twoPiF / s);
    wowDepth = (float) ((double) (0.0022f * p1 + 0.0008f) * sampleRate);
    wowInc = wrapPhaseStep ((p1 + 0.5f) / s);
    noise = 0.006f * p2 + 0.002f;
    // A chance per sample that averages 5 to 25 crackles a second at any usual sample rate.
    crackleProb = (20.0f * p2 + 5.0f) / s;
}

void LoFiFx::process (float** channels, int numChannels, int numSamples)
{
    // Dividing by tanh(1.5) brings a filtered level of 1 back to exactly 1 after the curve.
    const float t = std::tanh (1.5f);

    for (int n = 0; n < numSamples; ++n)
    {
        const float lfo = std::sin (wowPhase * twoPiF);
        advancePhase (wowPhase, wowInc);

        // Both crackle draws happen on every sample, so the generator's sequence does not
        // depend on whether a crackle starts.
        const float r1 = random.nextFloat();
        const bool startsCrackle = crackleProb > r1;
        const float r2 = random.nextFloat();
        const float crackleValue = ((r2 + r2) - 1.0f) * 0.15f;

        const float delay = (lfo * 0.5f + 0.5f) * wowDepth + 2.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& line = lines[c];
            // Pushing first puts the new sample at delay 1, so the shortest wow delay of 2 reads
            // the one before it.
            pushSample (line, channels[c][n]);
            const float v = readDelayed (line, delay);

            const float h = (v + hpOut[c] - hpIn[c]) * hpCoef;
            hpIn[c] = v;
            hpOut[c] = h;

            onePoleStep (lp1[c], h, lpCoef);
            onePoleStep (lp2[c], lp1[c], lpCoef);

            if (toggle == 0)
                held[c] = std::round (std::tanh (lp2[c] * 1.5f) / t * 2048.0f) / 2048.0f;

            if (startsCrackle)
                crackle[c] = crackleValue;

            const float rN = random.nextFloat();
            channels[c][n] = (((rN + rN) - 1.0f) * noise + crackle[c]) + held[c];
            // Decays per sample: a crackle of 0.15 is followed by 0.09, then 0.054.
            crackle[c] *= 0.6f;
        }

        if (++toggle == 2)
            toggle = 0;
    }
}

} // namespace lv
