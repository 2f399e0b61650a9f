#pragma once

// The save button's preset menu and its file dialogs. A preset file is the plug-in's state
// XML as plain text, with the extension .lurren.
//
// Every step after the menu opens runs from an asynchronous callback, so each one holds only a
// safe pointer to the editor and does nothing once the editor is gone.

#include "LurrenVimboEditor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace lvpresets
{

using EditorPointer = juce::Component::SafePointer<LurrenVimboEditor>;

inline constexpr int kSaveItem = 1;
inline constexpr int kLoadItem = 2;

inline constexpr int kSaveFlags = juce::FileBrowserComponent::saveMode
                                | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting;
inline constexpr int kLoadFlags = juce::FileBrowserComponent::openMode
                                | juce::FileBrowserComponent::canSelectFiles;

// Larger files are refused unread: a preset is about two kilobytes.
inline constexpr juce::int64 kMaxPresetBytes = 1 << 20;

// "LurrenVimbo Presets" in the user's Documents folder.
juce::File presetFolder();

// "Save Preset…" and "Load Preset…".
juce::PopupMenu makeMenu();

// Opens a file dialog. The editor launches JUCE's asynchronous dialog; tests put a stand-in here.
using Launch = std::function<void (juce::FileChooser&, int flags, std::function<void (const juce::FileChooser&)>)>;
void launchDialog (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> callback);

// The menu's result: 0 when dismissed, else one of the items. Makes sure the preset folder
// exists, then replaces the editor's chooser with the matching dialog and launches it.
void menuChosen (EditorPointer editor, int result, const Launch& launch = launchDialog);

// What the dialogs hand back; an empty file means the dialog was cancelled.
void saveChosen (EditorPointer editor, const juce::File& chosen);
void loadChosen (EditorPointer editor, const juce::File& chosen);

// The state tree in a preset file, or nothing for a file that is not a plain, small XML text.
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);

} // namespace lvpresets
