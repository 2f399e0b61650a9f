#pragma once

#include "IconButton.h"
#include "LurrenVimboProcessor.h"
#include "Theme.h"
#include "ViewCache.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

class EffectCard;

// The plug-in's fixed 760 by 500 window: the capsule machine, the mix dial with its spectrum
// ring, the slot cards and the lock and save buttons. A 33 ms timer polls the processor and
// repaints everything; nothing listens to the processor.
class LurrenVimboEditor : public juce::AudioProcessorEditor,
                          public juce::Timer
{
public:
    explicit LurrenVimboEditor (LurrenVimboProcessor& p);
    ~LurrenVimboEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void layoutCards();
    void setMixFromPoint (juce::Point<float> p);
    void updateSpectrum();
    void showPresetMenu();

    // The palette of the last pull's tier.
    Theme getTheme() const;

    LurrenVimboProcessor& proc;
    std::array<std::unique_ptr<EffectCard>, 4> cards;
    IconButton lockButton { 0, *this };
    IconButton saveButton { 1, *this };
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::dsp::FFT fft { 10 };
    std::array<float, 2048> fftData {};
    std::array<float, 1024> scopeRing {};
    int32_t scopeRingIndex = 0;
    std::array<float, 72> bands {};
    bool draggingMix = false;
    float mixNorm = 0.0f;
    double pullStartMs = -1.0;
    bool pullFired = false;
    float pullElapsed = 0.0f;
    double openedMs = 0.0;

    // The layers below are kept from paint to paint unless this is false; then every paint
    // draws everything afresh, which is what a kept layer must look like.
    bool keepLayers = true;

protected:
    // The high-resolution millisecond clock behind the animations; tests substitute their own.
    virtual double nowMs() const { return juce::Time::getMillisecondCounterHiRes(); }

private:
    void drawBackground (juce::Graphics& g, const Theme& theme);
    void drawSpectrumRing (juce::Graphics& g, const Theme& theme, float mix, bool bypassed);
    void drawCapsule (juce::Graphics& g, const Theme& theme, float mix, bool bypassed);
    void drawPullKnob (juce::Graphics& g, const Theme& theme);
    void drawBackdrop (juce::Graphics& g, const Theme& theme);

    // Everything the view below tier 2 depends on, apart from the tier's theme.
    struct ViewInputs
    {
        int tier = -1;
        float mix = 0.0f;
        bool bypassed = false;
        bool locked = false;
        float pullElapsed = -1.0f; // negative while no pull animation runs
        std::array<float, 72> bands {};

        bool operator== (const ViewInputs& o) const
        {
            return tier == o.tier && mix == o.mix && bypassed == o.bypassed && locked == o.locked
                && pullElapsed == o.pullElapsed && bands == o.bands;
        }
    };

    // Layers that stay the same from tick to tick (see MainView.cpp for what each holds).
    LayerCache stillView { juce::Image::RGB };
    ViewInputs lastViewInputs;
    int viewGeneration = 0;
    LayerCache stillBackdrop;
    LayerCache glowLayer;
    ShadowCache capsuleShadow { 36 };

    // Reused from paint to paint: the steep and the shallow rays of each colour.
    std::array<juce::Path, 12> rayPaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LurrenVimboEditor)
};
