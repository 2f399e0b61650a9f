#pragma once

// Helpers for driving the editor in-process: a clock the test controls, synthetic mouse
// events and pixel probes.

#include "LurrenVimboEditor.h"
#include "LurrenVimboProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <memory>

namespace lvtest
{

// The editor with its animation clock in the test's hands.
struct ClockedEditor : LurrenVimboEditor
{
    explicit ClockedEditor (LurrenVimboProcessor& p) : LurrenVimboEditor (p) { openedMs = 0.0; }
    double nowMs() const override { return now; }
    double now = 0.0;
};

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos)
{
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, time, pos, time, 1, false);
}

// The point at an angle (radians clockwise from 12 o'clock) and radius about a centre.
inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

inline float paramValue (LurrenVimboProcessor& proc, const char* id)
{
    return proc.apvts.getParameter (id)->getValue();
}

inline void setParamValue (LurrenVimboProcessor& proc, const char* id, float normalised)
{
    proc.apvts.getParameter (id)->setValueNotifyingHost (normalised);
}

// Largest per-channel difference between two colours, alpha included.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

inline juce::Image blankImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

} // namespace lvtest

namespace lvtest
{

// The editor's own surface (no child components) painted into a fresh image.
inline juce::Image paintEditorSurface (LurrenVimboEditor& editor)
{
    auto image = blankImage (760, 500);
    juce::Graphics g (image);
    editor.paint (g);
    return image;
}

// Writes the image as NAME.png into the folder named by LV_EDITOR_DUMP, when it is set, so a
// failing probe can be looked at.
inline void dumpIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("LV_EDITOR_DUMP", {});
    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace lvtest
