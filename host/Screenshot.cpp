#include "HostCommon.h"

namespace lvhost
{
int runScreenshot (const juce::StringArray&)
{
    throw Failure ("screenshot is not available in this build");
}
} // namespace lvhost
