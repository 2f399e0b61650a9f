#include "PresetMenu.h"
#include "StateText.h"
#include <filesystem>

namespace lvpresets
{

juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("LurrenVimbo Presets");
}

juce::PopupMenu makeMenu()
{
    juce::PopupMenu menu;
    menu.addItem (kSaveItem, juce::String (juce::CharPointer_UTF8 ("Save Preset\xe2\x80\xa6")));
    menu.addItem (kLoadItem, juce::String (juce::CharPointer_UTF8 ("Load Preset\xe2\x80\xa6")));
    return menu;
}

void launchDialog (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> callback)
{
    chooser.launchAsync (flags, std::move (callback));
}

void menuChosen (EditorPointer editor, int result, const Launch& launch)
{
    if (editor == nullptr || result == 0)
        return;

    // Made before the dialog opens, so that it starts inside the folder; a folder that cannot
    // be made does not stop the dialog.
    const auto folder = presetFolder();
    folder.createDirectory();

    if (result == kSaveItem)
    {
        editor->chooser = std::make_unique<juce::FileChooser> ("Save Preset", folder.getChildFile ("preset.lurren"), "*.lurren");
        launch (*editor->chooser, kSaveFlags, [editor] (const juce::FileChooser& fc) { saveChosen (editor, fc.getResult()); });
    }
    else
    {
        editor->chooser = std::make_unique<juce::FileChooser> ("Load Preset", folder, "*.lurren");
        launch (*editor->chooser, kLoadFlags, [editor] (const juce::FileChooser& fc) { loadChosen (editor, fc.getResult()); });
    }
}

void saveChosen (EditorPointer editor, const juce::File& chosen)
{
    if (editor == nullptr || chosen.getFullPathName().isEmpty())
        return;

    auto target = chosen.withFileExtension ("lurren");

    // The dialog asked about overwriting only the name as typed; a different file that the new
    // extension happens to hit is kept, and the preset goes next to it.
    if (target != chosen && target.exists())
        target = target.getNonexistentSibling();

    if (auto xml = editor->proc.createStateXml())
        xml->writeTo (target);
}

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    // A device or a pipe would block the message thread or never end.
    std::error_code error;
    if (! std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error))
        return {};

    if (file.getSize() > kMaxPresetBytes)
        return {};

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() > (size_t) kMaxPresetBytes)
        return {};

    return lv::parseStateText (static_cast<const char*> (data.getData()), data.getSize());
}

void loadChosen (EditorPointer editor, const juce::File& chosen)
{
    if (editor == nullptr || ! chosen.existsAsFile())
        return;

    auto xml = readPresetXml (chosen);
    if (xml == nullptr)
        return;

    editor->proc.applyStateXml (*xml);

    // The preset may bring another mix; the ring's anti-wrap rule starts from it.
    if (auto* mix = editor->proc.apvts.getParameter ("mix"))
        editor->mixNorm = mix->getValue();
}

} // namespace lvpresets

void LurrenVimboEditor::showPresetMenu()
{
    const lvpresets::EditorPointer safe (this);

    lvpresets::makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&saveButton),
                                         [safe] (int result) { lvpresets::menuChosen (safe, result); });
}
