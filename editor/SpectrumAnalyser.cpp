#include "LurrenVimboEditor.h"

void LurrenVimboEditor::updateSpectrum()
{
}
