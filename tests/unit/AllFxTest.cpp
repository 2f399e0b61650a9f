// Properties every registered effect unit must keep, whatever its type.

#include "FxTestSupport.h"
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

TEST (AllFx, FullScaleNoiseWithAnySettingsStaysFinite)
{
    juce::Random settings (1234), noise (99);

    for (int id = 1; id <= 19; ++id)
    {
        auto fx = lv::createFx (id);
        if (fx == nullptr)
            continue;

        for (int numChannels = 1; numChannels <= 2; ++numChannels)
        {
            for (int trial = 0; trial < 6; ++trial)
            {
                // The corners of the settings range, then random points inside it.
                lv::FxParams p;
                if (trial < 2)
                    p = { (float) trial, (float) trial, (float) trial };
                else
                    p = { settings.nextFloat(), settings.nextFloat(), settings.nextFloat() };

                activate (*fx, 48000.0, 512, numChannels, p);
                fx->setBpm (120.0);

                StereoSignal s (48000);
                fillWhiteNoise (s, noise);
                processInBlocks (*fx, s, numChannels, 512);

                EXPECT_TRUE (allFinite (s.left)) << "type " << id << " channels " << numChannels << " trial " << trial;
                EXPECT_TRUE (allFinite (s.right)) << "type " << id << " channels " << numChannels << " trial " << trial;
            }
        }
    }
}

} // namespace
