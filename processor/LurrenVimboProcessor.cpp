/*
 * Runs audio through four effect slots in series, blends the result with the untouched input and
 * feeds a mono copy to a scope FIFO. Slot contents come from a random pull or a restored state and
 * reach the audio path through each slot's atomics, while amounts and bypass switches live in
 * apvts and are read through cached pointers. The host must call prepareToPlay before
 * processBlock, since that sizes the slots and the dry buffer. Saving appends the slots to a copy
 * of the parameter tree; loading takes them out again before the tree goes back to apvts.
 */
#include "LurrenVimboProcessor.h"
#include "LurrenVimboEditor.h"
#include "StateText.h"
#include <cmath>

namespace
{
// Indices count from 0, so "amt" and 2 give "amt2", which the host shows as "FX 3 Amount". Saved
// states find parameters by these ids, so changing the scheme orphans stored values.
juce::String slotParamId (const char* prefix, int index)
{
    return juce::String (prefix) + juce::String (index);
}
} // namespace

LurrenVimboProcessor::LurrenVimboProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "LurrenVimbo", createParameterLayout()),
      scopeBuffer (new float[8192]())
{
    outputMix.setCurrentAndTargetValue (0.0f);

    mixValue = apvts.getRawParameterValue ("mix");
    bypassValue = apvts.getRawParameterValue ("bypass");

    for (int i = 0; i < 4; ++i)
    {
        amtValues[(size_t) i] = apvts.getRawParameterValue (slotParamId ("amt", i));
        bypValues[(size_t) i] = apvts.getRawParameterValue (bypassParamId (i));
    }

    // Has to follow the construction of apvts, because filling a slot also writes its amount and
    // bypass parameters.
    pull();
}

LurrenVimboProcessor::~LurrenVimboProcessor() {}

juce::AudioProcessorValueTreeState::ParameterLayout LurrenVimboProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const juce::NormalisableRange<float> percent (0.0f, 100.0f, 0.1f);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix", percent, 100.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));

    for (int i = 0; i < 4; ++i)
    {
        const auto number = juce::String (i + 1);
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { slotParamId ("amt", i), 1 },
                                                                 "FX " + number + " Amount", percent, 50.0f));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassParamId (i), 1 },
                                                                "FX " + number + " Bypass", false));
    }

    return layout;
}

// Accepts mono to mono or stereo to stereo. A missing input bus counts as disabled and so fails
// the comparison with the output.
bool LurrenVimboProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.outputBuses.getReference (0);

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.inputBuses.getReference (0);
    return in == out;
}

juce::AudioProcessorEditor* LurrenVimboProcessor::createEditor()
{
    return new LurrenVimboEditor (*this);
}

//==============================================================================
// Audio path

void LurrenVimboProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // An announced size of 64 becomes 512. processBlock cuts longer blocks to this length, so no
    // piece exceeds the buffers sized from it below.
    maxBlockSize = samplesPerBlock > 512 ? samplesPerBlock : 512;
    const int numChannels = juce::jlimit (1, 2, getTotalNumOutputChannels());

    for (auto& slot : slots)
        slot.prepare (sampleRate, maxBlockSize, numChannels);

    dryCopy.setSize (2, maxBlockSize);

    outputMix.reset (sampleRate, 0.05);
    // Bypass is simply a mix of 0, and a mix of 80 percent gives 0.8. Setting current and target
    // together starts playback at that blend instead of ramping to it.
    const float g = bypassValue->load() > 0.5f ? 0.0f : mixValue->load() * 0.01f;
    outputMix.setCurrentAndTargetValue (g);
}

void LurrenVimboProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    if (numChannels == 0)
        return;

    double bpm = 120.0;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;

    const int total = buffer.getNumSamples();

    // With a limit of 512, a block of 1200 samples runs as 512, 512 and 176.
    for (int start = 0; start < total; start += maxBlockSize)
    {
        const int length = juce::jmin (total - start, (int) maxBlockSize);
        float* pointers[2] = { buffer.getWritePointer (0, start),
                               buffer.getWritePointer (numChannels == 2 ? 1 : 0, start) };
        processChunk (pointers, numChannels, length, bpm);
    }
}

void LurrenVimboProcessor::processChunk (float** channels, int numChannels, int numSamples, double bpm)
{
    // The slots overwrite the channels in place, so the dry signal must be saved before they run.
    if (numSamples > 0)
        for (int ch = 0; ch < numChannels; ++ch)
            dryCopy.copyFrom (ch, 0, channels[ch], numSamples);

    for (size_t i = 0; i < slots.size(); ++i)
    {
        // A bypassed slot is still processed, with its amount ramping to 0, so toggling it fades
        // instead of clicking.
        const float target = bypValues[i]->load() > 0.5f ? 0.0f : amtValues[i]->load() * 0.01f;
        slots[i].process (channels, numChannels, numSamples, target, bpm);
    }

    outputMix.setTargetValue (bypassValue->load() > 0.5f ? 0.0f : mixValue->load() * 0.01f);

    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per sample, outside the channel loop, so both channels share one gain and the
        // ramp keeps its length.
        const float m = outputMix.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float d = dryCopy.getSample (ch, i);
            float y = d + (channels[ch][i] - d) * m;

            // Settings far outside 0..1 from a hand-edited state can drive a unit unstable;
            // the host never gets a NaN from us.
            if (y != y)
                y = 0.0f;

            const float magnitude = std::abs (y);

            // Up to 0.9 a sample passes unchanged; above that the excess bends towards a ceiling
            // of 1.0. A magnitude of 1.0 gives 0.9 + 0.1 * tanh (1), about 0.976.
            if (magnitude > 0.9f)
                y = std::copysign (0.9f + 0.1f * std::tanh ((magnitude - 0.9f) / 0.1f), y);

            channels[ch][i] = y;
        }
    }

    int start1, size1, start2, size2;
    // The FIFO grants up to two runs because its storage wraps: from position 8000, with enough
    // room, 512 samples split into 192 and 320. If the reader lags, less is granted and the rest
    // of the chunk is dropped, so the audio thread does not wait.
    scopeFifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    const float* first = channels[0];
    const float* last = channels[numChannels - 1];

    for (int k = 0; k < size1; ++k)
        scopeBuffer[(size_t) (start1 + k)] = (first[k] + last[k]) * 0.5f;

    for (int k = 0; k < size2; ++k)
        scopeBuffer[(size_t) (start2 + k)] = (first[size1 + k] + last[size1 + k]) * 0.5f;

    scopeFifo.finishedWrite (size1 + size2);
}

//==============================================================================
// Pull and slot control

void LurrenVimboProcessor::pull()
{
    if (globalLock.load())
        return;

    // The odds are 10 percent for rarity 3, 15 for 2, 30 for 1 and 45 for 0; a draw of 0.3 lands
    // on 1.
    const float r = random.nextFloat();
    const Rarity rarity = r < 0.1f ? 3 : (r < 0.25f ? 2 : (r < 0.55f ? 1 : 0));

    // Types already taken: the locked ones first, then each new pick, so that a pull does not add
    // an effect that is already there.
    std::vector<FxType> kept;
    for (auto& slot : slots)
    {
        const auto t = slot.type.load();
        if (slot.locked.load() && t != 0)
            kept.push_back (t);
    }

    // Locked effects count towards the quota: rarity 1 asks for 3, so one locked effect leaves 2
    // to draw. A locked empty slot does not count, yet the loop below still skips it.
    int toFill = juce::jmax (0, kEffectsPerPull[rarity] - (int) kept.size());
    bool topPlaced = false;

    for (int i = 0; i < 4; ++i)
    {
        if (slots[(size_t) i].locked.load())
            continue;

        FxType type = 0;

        if (toFill > 0)
        {
            // Picks aim for the rolled rarity until one of that rarity is placed; later ones
            // choose a tier from 0 up to it by weight.
            Rarity tier = rarity;

            if (topPlaced)
            {
                float sum = 0.0f;
                for (int e = 0; e <= rarity; ++e)
                    sum += kRarityWeights[e];

                // For rarity 2 the weights sum to 95. A draw of 60 passes tier 0 (50), leaves 10
                // and falls under tier 1 (30). If rounding leaves no match, the rolled rarity
                // stands.
                float h = random.nextFloat() * sum;
                tier = rarity;

                for (int e = 0; e <= rarity; ++e)
                {
                    if (h < kRarityWeights[e])
                    {
                        tier = e;
                        break;
                    }
                    h -= kRarityWeights[e];
                }
            }

            type = pickTypeOfRarity (tier, kept);

            if (type != 0)
            {
                kept.push_back (type);
                // The pick may have fallen back to a lower tier, so the type's own rarity is
                // tested, not the tier asked for.
                if (getFxTypeInfo (type).rarity == rarity)
                    topPlaced = true;
            }

            --toFill;
        }

        // These draws also happen for a slot that ends up empty; skipping them would shift the
        // sequence that a seeded generator yields.
        lv::FxParams params;
        params.p0 = random.nextFloat();
        params.p1 = random.nextFloat();
        params.p2 = random.nextFloat();
        setSlot (i, type, params);
    }

    lastPullRarity.store (rarity);
}

FxType LurrenVimboProcessor::pickTypeOfRarity (Rarity tier, const std::vector<FxType>& kept)
{
    // Steps down a tier when every type in the current one is in kept, and gives 0 once no tier
    // has any left.
    for (; tier >= 0; --tier)
    {
        std::vector<FxType> candidates;

        for (FxType id = 1; id <= 19; ++id)
            if (getFxTypeInfo (id).rarity == tier && std::find (kept.begin(), kept.end(), id) == kept.end())
                candidates.push_back (id);

        if (! candidates.empty())
            return candidates[(size_t) random.nextInt ((int) candidates.size())];
    }

    return 0;
}

void LurrenVimboProcessor::setSlot (int index, FxType type, const lv::FxParams& params)
{
    slots[(size_t) index].store (type, params);

    if (type == 0)
        return;

    // Lands between 35 and 85 percent: a draw of 0.4 gives 55. An emptied slot returns above and
    // keeps its old amount and bypass.
    const float a = random.nextFloat() * 50.0f + 35.0f;
    setParam (slotParamId ("amt", index), a);
    setParam (bypassParamId (index), 0.0f);
}

void LurrenVimboProcessor::setParam (const juce::String& paramId, float plainValue)
{
    auto* p = apvts.getParameter (paramId);
    if (p == nullptr)
        return;

    // The gesture calls bracket the change so that a host recording automation sees one edit.
    // Hosts work in 0..1, so an amount of 55 is sent as 0.55.
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    p->endChangeGesture();
}

void LurrenVimboProcessor::toggleParam (const juce::String& paramId)
{
    auto* p = apvts.getParameter (paramId);
    if (p == nullptr)
        return;

    p->beginChangeGesture();
    p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.0f : 1.0f);
    p->endChangeGesture();
}

// True when this slot is filled and active while every other filled slot is bypassed. At least one
// other must be filled, so a lone effect does not count as soloed.
bool LurrenVimboProcessor::isSoloed (int index) const
{
    if (slots[(size_t) index].type.load() == 0 || bypValues[(size_t) index]->load() > 0.5f)
        return false;

    int others = 0;

    for (int j = 0; j < 4; ++j)
    {
        if (j == index || slots[(size_t) j].type.load() == 0)
            continue;

        if (bypValues[(size_t) j]->load() < 0.5f)
            return false;

        ++others;
    }

    return others >= 1;
}

juce::String LurrenVimboProcessor::bypassParamId (int index)
{
    return slotParamId ("byp", index);
}

//==============================================================================
// Saved state

namespace
{
// Whether there is a value, its text starts with a number and that number is finite: not for
// "nan", "inf", "1e999" or "abc", where JUCE reads NaN, infinity or 0.
bool isFiniteNumber (const juce::var& value)
{
    if (value.isString())
    {
        // Attributes read from XML arrive as text. For "-.5" the sign and the point are skipped to
        // reach a digit; "-inf" stops at the letter and is refused.
        auto p = value.toString().getCharPointer().findEndOfWhitespace();
        if (*p == '+' || *p == '-')
            ++p;
        if (*p == '.')
            ++p;
        if (! p.isDigit())
            return false;
    }
    else if (! (value.isDouble() || value.isInt() || value.isInt64() || value.isBool()))
    {
        return false; // missing
    }

    return std::isfinite ((double) value);
}
} // namespace

std::unique_ptr<juce::XmlElement> LurrenVimboProcessor::createStateXml()
{
    auto state = apvts.copyState();

    juce::ValueTree slotsTree ("SLOTS");
    slotsTree.setProperty ("pull", (int) lastPullRarity.load(), nullptr);
    slotsTree.setProperty ("glock", globalLock.load(), nullptr);

    for (auto& slot : slots)
    {
        juce::ValueTree slotTree ("SLOT");
        slotTree.setProperty ("type", (int) slot.type.load(), nullptr);
        slotTree.setProperty ("p0", (double) slot.p0.load(), nullptr);
        slotTree.setProperty ("p1", (double) slot.p1.load(), nullptr);
        slotTree.setProperty ("p2", (double) slot.p2.load(), nullptr);
        slotTree.setProperty ("locked", slot.locked.load(), nullptr);
        slotsTree.appendChild (slotTree, nullptr);
    }

    // JUCE writes a parameter's value only once it has changed, so a restore that left one at
    // its default can leave a child without it; every save carries each value all the same.
    for (auto child : state)
    {
        auto* param = apvts.getParameter (child.getProperty ("id").toString());
        if (param == nullptr || isFiniteNumber (child.getProperty ("value")))
            continue;

        const auto current = param->convertFrom0to1 (param->getValue());
        child.setProperty ("value", std::isfinite (current) ? current : param->convertFrom0to1 (param->getDefaultValue()), nullptr);
    }

    state.appendChild (slotsTree, nullptr);
    return state.createXml();
}

void LurrenVimboProcessor::applyStateXml (const juce::XmlElement& xml)
{
    // The parse path keeps to these limits; a tree built elsewhere is held to them too, since
    // JUCE's tree code recurses per level and searches per attribute.
    if (! lv::withinStateLimits (xml))
        return;

    auto tree = juce::ValueTree::fromXml (xml);

    if (! tree.isValid() || tree.getType() != apvts.state.getType())
        return;

    auto slotsTree = tree.getChildWithName ("SLOTS");
    // The handle keeps the data alive after removal. Left in place, SLOTS would become part of the
    // apvts state, and the next save would carry both the old slots and the new ones.
    if (slotsTree.isValid())
        tree.removeChild (slotsTree, nullptr);

    // JUCE would hand a value that is not a finite number on to the host and the audio path,
    // and write it out again; it counts as missing, so the parameter takes its default.
    for (auto child : tree)
        if (apvts.getParameter (child.getProperty ("id").toString()) != nullptr && child.hasProperty ("value")
            && ! isFiniteNumber (child.getProperty ("value")))
            child.removeProperty ("value", nullptr);

    apvts.replaceState (tree);

    // A state without SLOTS restores the parameters only.
    if (! slotsTree.isValid())
        return;

    lastPullRarity.store (juce::jlimit (0, 3, (int) slotsTree.getProperty ("pull", 0)));
    globalLock.store ((bool) slotsTree.getProperty ("glock", false));

    // With fewer than four children the remaining slots stay as they are; extra children are
    // ignored.
    for (int i = 0; i < juce::jmin (slotsTree.getNumChildren(), 4); ++i)
    {
        const auto child = slotsTree.getChild (i);
        auto& slot = slots[(size_t) i];

        slot.locked.store ((bool) child.getProperty ("locked", false));

        // Settings outside 0..1 pass on as stored; NaN and infinity (also a value beyond the
        // float range) would break the units and the next save, so they count as missing.
        const auto setting = [&child] (const char* name)
        {
            const auto v = (float) (double) child.getProperty (name, 0.5);
            return std::isfinite (v) ? v : 0.5f;
        };

        lv::FxParams params;
        params.p0 = setting ("p0");
        params.p1 = setting ("p1");
        params.p2 = setting ("p2");
        const int type = juce::jlimit (0, 19, (int) child.getProperty ("type", 0));

        // Goes straight to the slot, because setSlot would draw a new amount and clear the bypass
        // that replaceState has just restored.
        slot.store (type, params);
    }
}

void LurrenVimboProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = createStateXml())
        copyXmlToBinary (*xml, destData);
}

// A null parse result leaves the current state as it is.
void LurrenVimboProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The wrapper is read by the plug-in's own parse path, so the text never meets JUCE's parser.
    if (auto xml = lv::parseStateBinary (data, sizeInBytes))
        applyStateXml (*xml);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LurrenVimboProcessor();
}
