#include "PhaserFx.h"
#include "InPlaceBlock.h"
#include <cmath>

namespace lv
{

void PhaserFx::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    // JUCE sizes its filters, mixer and LFO buffer here and resets them.
    phaser.prepare (makeSpec (sampleRate, maxBlockSize, numChannels));
}

void PhaserFx::reset()
{
    phaser.reset();
}

void PhaserFx::setParams (const FxParams& params)
{
    // p1 moves the depth and the feedback together; the centre moves on a log scale,
    // 400 Hz to 1500 Hz.
    phaser.setRate (lfoRateHz (juce::jmap (params.p0, 0.1f, 1.5f)));
    phaser.setDepth (juce::jmap (params.p1, 0.5f, 0.9f));
    phaser.setCentreFrequency (powf (3.75f, params.p2) * 400.0f);
    phaser.setFeedback (juce::jmap (params.p1, 0.2f, 0.7f));
    phaser.setMix (0.5f);
}

void PhaserFx::process (float** channels, int numChannels, int numSamples)
{
    processInPlace (phaser, channels, numChannels, numSamples);
}

} // namespace lv
