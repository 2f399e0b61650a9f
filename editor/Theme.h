#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <functional>

// One palette per pull tier; the whole window follows the tier of the last pull.
struct Theme
{
    juce::Colour bg;
    juce::Colour panel;
    juce::Colour outline;
    juce::Colour glow;
    juce::Colour accent;
    juce::Colour text;
    juce::Colour textDim;
    juce::Colour shadow;
    juce::Colour capsuleTop;
    juce::Colour capsuleBottom;
    juce::Colour pullTop;
    juce::Colour pullBottom;
    bool rainbow = false;
};

// Pink, orange, yellow, green, blue, violet; pink doubles as the SSR colour.
inline const std::array<juce::Colour, 6> kRainbowColours {
    juce::Colour (0xffff6b8au), juce::Colour (0xffffb648u), juce::Colour (0xffffe85cu),
    juce::Colour (0xff6ff0a0u), juce::Colour (0xff5ec8ffu), juce::Colour (0xff9b7bffu)
};

// Indexed by rarity 0 to 3 only; callers never pass anything else.
inline constexpr const char* kRarityLabels[4] = { "N", "R", "SR", "SSR" };
inline constexpr float kBadgeWidths[4] = { 20.0f, 20.0f, 28.0f, 36.0f };

juce::Colour rarityColour (int rarity);

// The look of anything bypassed: a grey at 70 % of the colour's brightness, alpha kept.
juce::Colour greyed (juce::Colour c);

using ColourMap = std::function<juce::Colour (juce::Colour)>;

// Horizontal six-stop rainbow over the area, each colour passed through map.
juce::ColourGradient makeRainbowGradient (juce::Rectangle<float> area, ColourMap map);

void drawLockIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool filled);

// All editor text uses the embedded Inter faces.
juce::Font makeFont (float height, bool bold);
