// Feeds arbitrary bytes to the host's state restore and arbitrary text to the preset path.
// Beyond the sanitizers, it checks that a tree of the wrong kind changes nothing and that
// whatever a restore leaves can be saved and read back.

#include "processor/LurrenVimboProcessor.h"
#include <juce_events/juce_events.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
struct Fingerprint
{
    juce::String xml;
    std::array<int, 4> versions {};

    bool operator== (const Fingerprint& o) const { return xml == o.xml && versions == o.versions; }
};

Fingerprint fingerprint (LurrenVimboProcessor& proc)
{
    Fingerprint f;
    f.xml = proc.createStateXml()->toString (juce::XmlElement::TextFormat().singleLine());
    for (size_t i = 0; i < 4; ++i)
        f.versions[i] = proc.slots[i].version.load();
    return f;
}

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Harness
{
    Harness()
    {
        // A known starting state, restored before every input so that runs do not depend on
        // the inputs before them.
        const auto xml = juce::parseXML (R"(<LurrenVimbo><PARAM id="mix" value="42.5"/><PARAM id="amt0" value="60.0"/>)"
                                         R"(<PARAM id="byp1" value="1.0"/><SLOTS pull="2" glock="0">)"
                                         R"(<SLOT type="12" p0="0.5" p1="0.25" p2="0.75" locked="1"/>)"
                                         R"(<SLOT type="3" p0="0.1" p1="0.2" p2="0.3" locked="0"/>)"
                                         R"(<SLOT type="18" p0="0.9" p1="0.0" p2="1.0" locked="0"/>)"
                                         R"(<SLOT type="0" p0="0.4" p1="0.6" p2="0.8" locked="0"/></SLOTS></LurrenVimbo>)");
        proc.applyStateXml (*xml);
        proc.getStateInformation (baseline);
    }

    void reset() { proc.setStateInformation (baseline.getData(), (int) baseline.getSize()); }

    void checkRestoredState()
    {
        require (proc.lastPullRarity.load() >= 0 && proc.lastPullRarity.load() <= 3, "rarity within 0..3");
        for (auto& slot : proc.slots)
        {
            require (slot.type.load() >= 0 && slot.type.load() <= 19, "slot type within 0..19");
            require (std::isfinite (slot.p0.load()) && std::isfinite (slot.p1.load()) && std::isfinite (slot.p2.load()),
                     "slot settings finite");
        }

        for (auto* p : proc.getParameters())
        {
            const auto* ranged = static_cast<juce::RangedAudioParameter*> (p);
            const float v = proc.apvts.getRawParameterValue (ranged->getParameterID())->load();
            require (v >= ranged->getNormalisableRange().start && v <= ranged->getNormalisableRange().end,
                     "parameter values within their ranges");
        }

        juce::MemoryBlock saved;
        proc.getStateInformation (saved);
        const auto reread = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        require (reread != nullptr && reread->getTagName() == "LurrenVimbo", "a save can be read back");
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    LurrenVimboProcessor proc;
    juce::MemoryBlock baseline;
};

Harness* harness = nullptr;

bool isOurKind (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->getTagName() == "LurrenVimbo"; // exact, as the restore compares
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& h = *harness;
    auto& proc = h.proc;

    // The host's path: the binary wrapper, then the tree. Only a tree of our kind may change
    // anything; the restore refuses text that JUCE's parser cannot be trusted with, so once
    // something changed, parsing the same data here is safe.
    {
        h.reset();
        const auto before = fingerprint (proc);
        proc.setStateInformation (data, (int) size);

        if (! (fingerprint (proc) == before))
        {
            const auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
            require (isOurKind (xml.get()), "host data of the wrong kind changed nothing");
            h.checkRestoredState();
        }
    }

    // The preset path: the same bytes as XML text, where a loader would let them through.
    if (LurrenVimboProcessor::isSafeStateText (reinterpret_cast<const char*> (data), (int) size))
    {
        h.reset();
        const auto before = fingerprint (proc);
        const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));

        if (xml != nullptr)
        {
            proc.applyStateXml (*xml);

            if (isOurKind (xml.get()))
                h.checkRestoredState();
            else
                require (fingerprint (proc) == before, "a preset of the wrong kind changed nothing");
        }
    }

    return 0;
}
