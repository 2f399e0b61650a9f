#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class LurrenVimboProcessor;
class LurrenVimboEditor;

// One slot's card in the editor's card column: rarity badge, name, amount slider, padlock.
// A click on the header bypasses the slot, an Alt-click solos it. Everything is read from the
// processor on each refresh and paint; the card stores nothing of the slot.
class EffectCard : public juce::Component
{
public:
    EffectCard (LurrenVimboProcessor& p, int slotIndex, LurrenVimboEditor& editor);
    ~EffectCard() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Brings the slider colours and the card's opacity up to date; called on every tick.
    void refresh();

    // Where the effect name goes: it gives way to "SOLO" while the slot is soloed.
    juce::Rectangle<int> nameBox() const;

    // The amount as a whole percentage, for instance "35%".
    juce::String percentText() const;

    LurrenVimboProcessor& proc;
    LurrenVimboEditor& editor;
    int slotIndex;
    juce::Slider amountSlider;
    std::unique_ptr<juce::SliderParameterAttachment> amountAttachment;
    juce::Rectangle<float> headerArea;
    juce::Rectangle<float> lockArea;

private:
    float amountFraction() const;
    bool isBypassed() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};
