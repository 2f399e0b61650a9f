#pragma once

// Runs the lvhost tool on the built bundle and captures what it prints.

#include "processor/StateText.h"
#include <juce_core/juce_core.h>
#include <sys/wait.h>
#include <cstdlib>

namespace lvtest
{

struct HostResult
{
    int exitCode = -1;
    juce::String out, err;
};

inline juce::String shellQuote (const juce::String& s)
{
    return "'" + s.replace ("'", "'\\''") + "'";
}

inline juce::String bundlePath()
{
    // The module sits in LurrenVimbo.vst3/Contents/<arch>/.
    return juce::File (LV_PLUGIN_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

// Runs lvhost with the arguments, behind `wrapper` (a command such as the Xvfb script) if given.
inline HostResult runHost (const juce::StringArray& args, const juce::String& wrapper = {})
{
    juce::TemporaryFile out, err;
    juce::String command = (wrapper.isEmpty() ? juce::String() : shellQuote (wrapper) + " ") + shellQuote (LV_HOST_EXE);
    for (const auto& a : args)
        command << " " << shellQuote (a);
    command << " >" << shellQuote (out.getFile().getFullPathName()) << " 2>" << shellQuote (err.getFile().getFullPathName());

    HostResult r;
    const int status = std::system (command.toRawUTF8());
    r.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    r.out = out.getFile().loadFileAsString();
    r.err = err.getFile().loadFileAsString();
    return r;
}

// The tree of an XML file, read by the plug-in's own parse path.
inline std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& f)
{
    juce::MemoryBlock data;
    return f.loadFileAsData (data) ? lv::parseStateText (static_cast<const char*> (data.getData()), data.getSize()) : nullptr;
}

// The value after "key: " on the line that starts with key.
inline juce::String field (const juce::String& text, const juce::String& key)
{
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith (key + ": "))
            return line.fromFirstOccurrenceOf (": ", false, false);
    return "<missing " + key + ">";
}

} // namespace lvtest
