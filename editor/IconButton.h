#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class LurrenVimboEditor;

// Square push button with a drawn icon: kind 0 a padlock, any other kind a floppy disk.
class IconButton : public juce::Button
{
public:
    IconButton (int kind, LurrenVimboEditor& owner);
    ~IconButton() override;

    // When set, tells whether the button shows its active look; read at every paint.
    std::function<bool()> isOn;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int kind;
    LurrenVimboEditor& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

void drawSaveIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
