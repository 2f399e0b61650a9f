#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cstdint>
#include <vector>

// The main view repaints in full on every tick, but most of it is the same from one tick to
// the next. These keep such layers as images, rebuilt on the message thread only when what
// they show changes, and give back exactly the pixels that drawing them afresh would.

// A context's scale from the component's pixels to the device's: 1 at 100 %, 1.5 when the host's
// display is at 150 % (JUCE scales an editor the host gives a content scale factor).
float deviceScale (juce::Graphics& g);

// The device pixels a layer of a window area covers at a scale: the smallest run of whole pixels
// that holds the scaled area. At 1 it is the area itself.
juce::Rectangle<int> deviceArea (juce::Rectangle<int> area, float scale);

// One layer drawn into an image of a fixed area of the window at the device's scale, kept until
// its key or the scale changes. A layer of its own over a transparent image composites onto the
// window exactly as drawing it there would; a stack of layers only does so when it starts from an
// opaque fill.
class LayerCache
{
public:
    // An opaque layer may be kept without alpha: it is smaller and lands on the window as a copy.
    explicit LayerCache (juce::Image::PixelFormat formatToUse = juce::Image::ARGB) : format (formatToUse) {}

    // Draws the image for key at its place in g's device pixels, one image pixel to one device
    // pixel, at full opacity whatever colour the context had (the colour is left opaque). The
    // image is painted by paintLayer (in window coordinates, in a context of g's scale, so text
    // and edges are drawn at the device's resolution) when the key, the area or the scale differ
    // from the last call's.
    template <typename PaintLayer>
    void draw (juce::Graphics& g, juce::int64 key, juce::Rectangle<int> area, PaintLayer&& paintLayer)
    {
        const float scale = deviceScale (g);

        if (key != cachedKey || area != cachedArea || ! sameScale (scale))
        {
            juce::Graphics layer (prepare (area, scale));
            placeLayer (layer);
            paintLayer (layer);
            cachedKey = key;
        }

        drawImage (g);
    }

private:
    bool sameScale (float scale) const;
    juce::Image& prepare (juce::Rectangle<int> area, float scale);
    void placeLayer (juce::Graphics& layer) const;
    void drawImage (juce::Graphics& g) const;

    const juce::Image::PixelFormat format;
    juce::Image image;
    juce::Rectangle<int> cachedArea, pixels;
    float cachedScale = 0.0f;
    juce::int64 cachedKey = -1;
};

// juce::DropShadow::drawForPath with no offset, for a path that seldom changes. The blurred
// mask is kept until the path differs, and the shadow in its colour, on the device's pixels, until
// the colour, the mask or the scale does; it is then drawn as a plain image, which costs far less
// than filling through the mask and lands on the same pixels. Like JUCE's, the mask is blurred at
// the component's resolution and, at other scales than 1, stretched onto the device's.
class ShadowCache
{
public:
    explicit ShadowCache (int blurRadius) : radius (blurRadius) {}

    void drawForPath (juce::Graphics& g, juce::Colour colour, const juce::Path& path);

private:
    void renderMask (const juce::Path& path);
    void renderShadow (juce::Colour colour);

    const int radius;
    juce::Path maskPath;
    bool maskValid = false;
    juce::Image mask;
    juce::Rectangle<int> maskArea;
    juce::uint32 maskGeneration = 0;
    std::vector<uint16_t> work;

    // At 1 the mask's own pixels are the device's, and the colour is laid on them directly.
    juce::Colour shadowColour;
    bool shadowValid = false;
    juce::Image shadow;

    LayerCache scaledShadow;
};
