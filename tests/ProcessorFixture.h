#pragma once

// A processor whose chain is cleared, with probes in place of chosen units.

#include "ProbeFx.h"
#include "processor/LurrenVimboProcessor.h"
#include <gtest/gtest.h>

namespace lvtest
{

struct ProcessorFixture : ::testing::Test
{
    ProcessorFixture()
    {
        for (auto& slot : proc.slots)
            slot.store (0, {});
    }

    // Puts a probe in place of unit `id` of slot `index` and selects that type.
    ProbeFx& insertProbe (int index, int id, float level = 1.0f)
    {
        auto probe = std::make_unique<ProbeFx> (level);
        auto& ref = *probe;
        proc.slots[(size_t) index].units[id] = std::move (probe);
        proc.slots[(size_t) index].store (id, {});
        return ref;
    }

    void setPlain (const juce::String& id, float value)
    {
        auto* p = proc.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        proc.processBlock (buffer, midi);
    }

    LurrenVimboProcessor proc;
};

} // namespace lvtest
