#include "ViewCache.h"
#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// JUCE's drop-shadow blur, with the same integers: 2 * radius passes of
// (left + centre + right + 1) / 3 along every row, then as many down every column, the outside
// of the image counting as zero. JUCE walks one row or column at a time in place; here each
// pass runs over a whole row, or over all columns at once, so the compiler can vectorise it.
void blurMask (const juce::Image::BitmapData& bm, int passes, std::vector<uint16_t>& work)
{
    const int w = bm.width, h = bm.height;
    const size_t plane = (size_t) (h + 2) * (size_t) w;
    if (work.size() < 2 * plane || work.size() < 2 * (size_t) (w + 2))
        work.resize (std::max (2 * plane, 2 * (size_t) (w + 2)));

    const auto line = [&bm] (int y) { return bm.getLinePointer (y); };

    {
        uint16_t* a = work.data();
        uint16_t* b = a + w + 2;
        a[0] = a[w + 1] = b[0] = b[w + 1] = 0;

        for (int y = 0; y < h; ++y)
        {
            auto* pixels = line (y);
            if (std::all_of (pixels, pixels + w, [] (juce::uint8 v) { return v == 0; }))
                continue; // a row of zeros stays zero

            std::copy (pixels, pixels + w, a + 1);
            for (int p = 0; p < passes; ++p)
            {
                for (int i = 1; i <= w; ++i)
                    b[i] = (uint16_t) ((a[i - 1] + a[i] + a[i + 1] + 1u) / 3u);
                std::swap (a, b);
            }
            std::copy (a + 1, a + 1 + w, pixels);
        }
    }

    uint16_t* a = work.data();
    uint16_t* b = a + plane;
    std::fill (a, a + w, (uint16_t) 0);
    std::fill (b, b + w, (uint16_t) 0);
    std::fill (a + (size_t) (h + 1) * (size_t) w, a + plane, (uint16_t) 0);
    std::fill (b + (size_t) (h + 1) * (size_t) w, b + plane, (uint16_t) 0);

    for (int y = 0; y < h; ++y)
        std::copy (line (y), line (y) + w, a + (size_t) (y + 1) * (size_t) w);

    for (int p = 0; p < passes; ++p)
    {
        for (int y = 1; y <= h; ++y)
        {
            const uint16_t* up = a + (size_t) (y - 1) * (size_t) w;
            const uint16_t* mid = up + w;
            const uint16_t* down = mid + w;
            uint16_t* out = b + (size_t) y * (size_t) w;
            for (int x = 0; x < w; ++x)
                out[x] = (uint16_t) ((up[x] + mid[x] + down[x] + 1u) / 3u);
        }
        std::swap (a, b);
    }

    for (int y = 0; y < h; ++y)
    {
        const uint16_t* row = a + (size_t) (y + 1) * (size_t) w;
        std::copy (row, row + w, line (y));
    }
}
} // namespace

float deviceScale (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

juce::Rectangle<int> deviceArea (juce::Rectangle<int> area, float scale)
{
    if (scale == 1.0f)
        return area;

    // An edge a rounding error away from a whole pixel lies on it.
    const auto edge = [scale] (int logical, bool low)
    {
        const float x = (float) logical * scale;
        const float nearest = std::round (x);
        if (std::abs (x - nearest) < 0.01f)
            return (int) nearest;
        return (int) (low ? std::floor (x) : std::ceil (x));
    };

    const int left = edge (area.getX(), true), top = edge (area.getY(), true);
    return { left, top, edge (area.getRight(), false) - left, edge (area.getBottom(), false) - top };
}

bool LayerCache::sameScale (float scale) const
{
    // Contexts that reach the same scale by other products of transforms may differ in the last bits.
    return std::abs (scale - cachedScale) <= 1.0e-5f * scale;
}

juce::Image& LayerCache::prepare (juce::Rectangle<int> area, float scale)
{
    const auto size = deviceArea (area, scale);

    if (image.isNull() || image.getWidth() != size.getWidth() || image.getHeight() != size.getHeight())
        image = juce::Image (format, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
    else
        image.clear (image.getBounds());

    cachedArea = area;
    cachedScale = scale;
    pixels = size;
    return image;
}

void LayerCache::placeLayer (juce::Graphics& layer) const
{
    // Window coordinates onto the image's pixels: scaled as on the device, less the device
    // position of the image's first pixel.
    if (cachedScale == 1.0f)
        layer.setOrigin (-pixels.getPosition());
    else
        layer.addTransform (juce::AffineTransform::scale (cachedScale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
}

void LayerCache::drawImage (juce::Graphics& g) const
{
    g.setOpacity (1.0f);

    if (cachedScale == 1.0f)
    {
        g.drawImageAt (image, pixels.getX(), pixels.getY());
        return;
    }

    // Back through the context's scale, the image's transform is a translation by whole device
    // pixels give or take the rounding of 1 / s times s. At the lowest resampling quality JUCE
    // blits such an image to the nearest pixel; at the others it would resample the near-miss.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY())
                                       .scaled (1.0f / cachedScale));
}

void ShadowCache::drawForPath (juce::Graphics& g, juce::Colour colour, const juce::Path& path)
{
    if (! maskValid || path != maskPath)
        renderMask (path);

    if (mask.isNull())
        return;

    if (deviceScale (g) == 1.0f)
    {
        if (! shadowValid || colour != shadowColour)
            renderShadow (colour);

        g.setOpacity (1.0f);
        g.drawImageAt (shadow, maskArea.getX(), maskArea.getY());
        return;
    }

    // At other scales JUCE stretches the mask onto the device's pixels. Filling through it
    // over a transparent image leaves the colour, scaled by each pixel's level, exactly as the
    // fill blends it into the window.
    const auto key = (juce::int64) (((juce::uint64) maskGeneration << 32) | colour.getARGB());
    scaledShadow.draw (g, key, maskArea, [&] (juce::Graphics& layer)
    {
        layer.setColour (colour);
        layer.drawImageAt (mask, maskArea.getX(), maskArea.getY(), true);
    });
}

void ShadowCache::renderMask (const juce::Path& path)
{
    maskPath = path;
    maskValid = true;
    shadowValid = false;
    ++maskGeneration;

    // The area juce::DropShadow takes when the whole window is being painted.
    const auto area = path.getBounds().getSmallestIntegerContainer().expanded (radius + 1);
    maskArea = area;

    if (area.getWidth() <= 2 || area.getHeight() <= 2)
    {
        mask = {};
        return;
    }

    if (mask.isNull() || mask.getWidth() != area.getWidth() || mask.getHeight() != area.getHeight())
        mask = juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    else
        mask.clear (mask.getBounds());

    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (path, juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
    }

    const juce::Image::BitmapData bm (mask, juce::Image::BitmapData::readWrite);
    blurMask (bm, 2 * radius, work);
}

void ShadowCache::renderShadow (juce::Colour colour)
{
    shadowColour = colour;
    shadowValid = true;

    if (shadow.isNull() || shadow.getBounds() != mask.getBounds())
        shadow = juce::Image (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), false, juce::SoftwareImageType());

    // Filling through the mask blends the colour scaled by m / 256 into the first pixel of
    // each run of equal mask values m, and scaled by (m + 1) / 256 into the rest of the run;
    // the image holds exactly those scaled colours.
    const auto argb = colour.getPixelARGB();
    const juce::uint32 c[4] = { argb.getAlpha(), argb.getRed(), argb.getGreen(), argb.getBlue() };
    const auto scaled = [&c] (juce::uint32 factor)
    {
        return juce::PixelARGB ((juce::uint8) ((factor * c[0]) >> 8), (juce::uint8) ((factor * c[1]) >> 8),
                                (juce::uint8) ((factor * c[2]) >> 8), (juce::uint8) ((factor * c[3]) >> 8));
    };

    const juce::Image::BitmapData in (mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (shadow, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < in.height; ++y)
    {
        const auto* m = in.getLinePointer (y);
        auto* p = reinterpret_cast<juce::PixelARGB*> (out.getLinePointer (y));
        juce::uint32 previous = 0;

        for (int x = 0; x < in.width; ++x)
        {
            const juce::uint32 level = m[x];
            if (level == 0)
                p[x] = juce::PixelARGB (0, 0, 0, 0);
            else if (level >= 255)
                p[x] = argb;
            else
                p[x] = scaled (level == previous ? level + 1 : level);
            previous = level;
        }
    }
}
