#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cstdint>
#include <vector>

// The main view repaints in full on every tick, but most of it is the same from one tick to
// the next. These keep such layers as images, rebuilt on the message thread only when what
// they show changes, and give back exactly the pixels that drawing them afresh would.

// One layer drawn into an image of a fixed area of the window, kept until its key changes.
// A layer of its own over a transparent image composites onto the window exactly as drawing
// it there would; a stack of layers only does so when it starts from an opaque fill.
class LayerCache
{
public:
    // An opaque layer may be kept without alpha: it is smaller and lands on the window as a copy.
    explicit LayerCache (juce::Image::PixelFormat formatToUse = juce::Image::ARGB) : format (formatToUse) {}

    // The image for key, painted by paintLayer (in window coordinates) when the key or the
    // area differ from the last call's.
    template <typename PaintLayer>
    const juce::Image& get (int key, juce::Rectangle<int> area, PaintLayer&& paintLayer)
    {
        if (key != cachedKey || area != cachedArea)
        {
            prepare (area);
            juce::Graphics g (image);
            g.setOrigin (-area.getPosition());
            paintLayer (g);
            cachedKey = key;
        }
        return image;
    }

    // Draws the image for key at its place in the window, at full opacity whatever colour the
    // context had (the colour is left opaque).
    template <typename PaintLayer>
    void draw (juce::Graphics& g, int key, juce::Rectangle<int> area, PaintLayer&& paintLayer)
    {
        const auto& layer = get (key, area, paintLayer);
        g.setOpacity (1.0f);
        g.drawImageAt (layer, area.getX(), area.getY());
    }

private:
    void prepare (juce::Rectangle<int> area);

    const juce::Image::PixelFormat format;
    juce::Image image;
    juce::Rectangle<int> cachedArea;
    int cachedKey = -1;
};

// juce::DropShadow::drawForPath with no offset, for a path that seldom changes. The blurred
// mask is kept until the path differs, and the shadow in its colour until the colour or the
// mask does; it is then drawn as a plain image, which costs far less than filling through the
// mask and lands on the same pixels.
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
    juce::Point<int> origin;
    std::vector<uint16_t> work;

    juce::Colour shadowColour;
    bool shadowValid = false;
    juce::Image shadow;
};

// True when the context maps the component's pixels one to one onto the target's, so that a
// cached image lands on exactly the pixels it was drawn for.
bool drawsOneToOne (juce::Graphics& g);
