#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class LurrenVimboProcessor;
class LurrenVimboEditor;

// One slot's card in the editor's card column.
class EffectCard : public juce::Component
{
public:
    EffectCard (LurrenVimboProcessor& p, int slotIndex, LurrenVimboEditor& editor);
    ~EffectCard() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void refresh();

    LurrenVimboProcessor& proc;
    LurrenVimboEditor& editor;
    int slotIndex;
    juce::Slider amountSlider;
    std::unique_ptr<juce::SliderParameterAttachment> amountAttachment;
    juce::Rectangle<float> headerArea;
    juce::Rectangle<float> lockArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};
