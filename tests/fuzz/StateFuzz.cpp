// Feeds arbitrary bytes to the host's state restore and arbitrary text to the preset path, both
// through the plug-in's own parse path, then plays a few blocks of audio through what was
// restored. Each input runs on a thread with a small stack, so that deep recursion shows as a
// stack overflow, and under libFuzzer's per-input time limit, so that a hang, or work that grows
// with the square of a wide tree, is a finding.
// Beyond the sanitizers, it checks that a tree of the wrong kind changes nothing, that whatever
// a restore leaves can be saved and read back, and that the audio stays finite.

#include "processor/LurrenVimboProcessor.h"
#include "processor/StateText.h"
#include <juce_events/juce_events.h>
#include <pthread.h>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
// Smaller than any host's audio or message thread.
constexpr size_t kStackBytes = 512 * 1024;
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 4; // past the 30 ms crossfade to the restored units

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

bool isOurKind (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->getTagName() == "LurrenVimbo"; // exact, as the restore compares
}

struct Harness
{
    Harness()
    {
        // A known starting state, restored before every input so that runs do not depend on
        // the inputs before them.
        const char text[] = R"(<LurrenVimbo><PARAM id="mix" value="42.5"/><PARAM id="amt0" value="60.0"/>)"
                            R"(<PARAM id="byp1" value="1.0"/><SLOTS pull="2" glock="0">)"
                            R"(<SLOT type="12" p0="0.5" p1="0.25" p2="0.75" locked="1"/>)"
                            R"(<SLOT type="3" p0="0.1" p1="0.2" p2="0.3" locked="0"/>)"
                            R"(<SLOT type="18" p0="0.9" p1="0.0" p2="1.0" locked="0"/>)"
                            R"(<SLOT type="0" p0="0.4" p1="0.6" p2="0.8" locked="0"/></SLOTS></LurrenVimbo>)";
        const auto xml = lv::parseStateText (text, sizeof (text) - 1);
        require (xml != nullptr, "the baseline parses");
        proc.applyStateXml (*xml);
        proc.getStateInformation (baseline);
        proc.prepareToPlay (kSampleRate, kBlock);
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

        // What JUCE's writer makes of any restored tree, the parse path accepts again, with a
        // finite number for every parameter.
        juce::MemoryBlock saved;
        proc.getStateInformation (saved);
        const auto reread = lv::parseStateBinary (saved.getData(), (int) saved.getSize());
        require (isOurKind (reread.get()), "a save can be read back");
        for (auto* child : reread->getChildIterator())
        {
            if (proc.apvts.getParameter (child->getStringAttribute ("id")) == nullptr)
                continue;
            const auto value = child->getStringAttribute ("value");
            require (value.containsAnyOf ("0123456789") && std::isfinite (value.getDoubleValue()),
                     "every parameter is saved with a finite value");
        }
    }

    // A few blocks of noise through the restored chain, at a fixed rate.
    void play()
    {
        juce::Random random (1);
        for (int b = 0; b < kBlocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    audio.setSample (ch, i, random.nextFloat() - 0.5f);

            proc.processBlock (audio, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    require (std::isfinite (audio.getSample (ch, i)), "the output stays finite");
        }
    }

    void run (const uint8_t* data, size_t size)
    {
        // The host's path: the binary wrapper, then the tree. Only a tree of our kind may change
        // anything.
        {
            reset();
            const auto before = fingerprint (proc);
            proc.setStateInformation (data, (int) size);

            if (! (fingerprint (proc) == before))
            {
                require (isOurKind (lv::parseStateBinary (data, (int) size).get()), "host data of the wrong kind changed nothing");
                checkRestoredState();
            }

            play();
        }

        // The preset path: the same bytes as the text of a file.
        if (const auto xml = lv::parseStateText (reinterpret_cast<const char*> (data), size))
        {
            reset();
            const auto before = fingerprint (proc);
            proc.applyStateXml (*xml);

            if (isOurKind (xml.get()))
                checkRestoredState();
            else
                require (fingerprint (proc) == before, "a preset of the wrong kind changed nothing");

            play();
        }
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    LurrenVimboProcessor proc;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> audio { 2, kBlock };
    juce::MidiBuffer midi;
};

Harness* harness = nullptr;

struct Input
{
    const uint8_t* data;
    size_t size;
};

void* runInput (void* arg)
{
    const auto* input = static_cast<const Input*> (arg);
    harness->run (input->data, input->size);
    return nullptr;
}

// Runs one input on a fresh thread with the small stack. The thread blocks SIGALRM, so that
// libFuzzer's timer always reaches the waiting fuzzing thread, which reports the hang.
void runOnSmallStack (const uint8_t* data, size_t size)
{
    Input input { data, size };

    pthread_attr_t attributes;
    require (pthread_attr_init (&attributes) == 0, "thread attributes");
    require (pthread_attr_setstacksize (&attributes, kStackBytes) == 0, "thread stack size");

    sigset_t alarm, previous;
    sigemptyset (&alarm);
    sigaddset (&alarm, SIGALRM);
    pthread_sigmask (SIG_BLOCK, &alarm, &previous);

    pthread_t thread;
    const int created = pthread_create (&thread, &attributes, runInput, &input);
    pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy (&attributes);
    require (created == 0, "the input's thread starts");
    pthread_join (thread, nullptr);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size <= (size_t) std::numeric_limits<int>::max())
        runOnSmallStack (data, size);

    return 0;
}
