#include "LurrenVimboEditor.h"

void LurrenVimboEditor::paint (juce::Graphics& g)
{
    g.fillAll (getTheme().bg);
}
