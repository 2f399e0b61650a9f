// Values a host sends that are not finite numbers, through the built module as a host drives it:
// in the process call's parameter changes, through the controller, and as text to convert. None
// may reach a parameter, so none reaches the saved state, and the next session gets back what the
// parameters held before.

#include "bundle/HostedModule.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
using namespace lvtest;
using namespace Steinberg;

// The ten parameters as a host sees them, by title, and their ids in the saved state.
const std::array<const char*, 10> kTitles { "Mix", "Bypass", "FX 1 Amount", "FX 1 Bypass", "FX 2 Amount",
                                            "FX 2 Bypass", "FX 3 Amount", "FX 3 Bypass", "FX 4 Amount", "FX 4 Bypass" };
const std::array<const char*, 10> kIds { "mix", "bypass", "amt0", "byp0", "amt1", "byp1", "amt2", "byp2", "amt3", "byp3" };

bool isBypass (const char* title) { return std::strstr (title, "Bypass") != nullptr; }

// The value each parameter is given first: normalised, and as the saved state writes it.
double knownNormalised (const char* title) { return isBypass (title) ? 1.0 : 0.3; }
double knownPlain (const char* title) { return isBypass (title) ? 1.0 : 30.0; }

// One process call with the given value for each of the ten parameters.
void processWith (HostedModule& module, const std::array<double, 10>& values)
{
    std::vector<float> left (64, 0.1f), right (64, -0.1f);
    std::array<float*, 2> channels { left.data(), right.data() };
    Vst::AudioBusBuffers in, out;
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = out.channelBuffers32 = channels.data();

    ParamChanges changes, outChanges;
    for (size_t i = 0; i < kTitles.size(); ++i)
    {
        int32 index = 0;
        if (auto* queue = changes.addParameterData (module.paramIds.at (kTitles[i]), index))
            queue->addPoint (0, values[i], index);
    }

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &outChanges;
    module.processor->process (data);
}

// The "value" of each PARAM element in a saved state, by id, as JUCE's writer puts them on one
// line: <PARAM id="mix" value="30.0"/>. A missing value reads as "missing".
std::map<std::string, std::string> savedValues (const std::vector<char>& state)
{
    const std::string text (state.begin(), state.end());
    const auto attribute = [] (const std::string& tag, const std::string& name) -> std::string
    {
        const auto at = tag.find (" " + name + "=\"");
        if (at == std::string::npos)
            return "missing";
        const auto start = at + name.size() + 3;
        return tag.substr (start, tag.find ('"', start) - start);
    };

    std::map<std::string, std::string> values;
    for (auto at = text.find ("<PARAM "); at != std::string::npos; at = text.find ("<PARAM ", at + 1))
    {
        const auto tag = text.substr (at, text.find ("/>", at) - at);
        values[attribute (tag, "id")] = attribute (tag, "value");
    }
    return values;
}

// A number in the text, all of it, and finite.
bool isFiniteNumber (const std::string& text)
{
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);
    return ! text.empty() && *end == 0 && std::isfinite (value) && text.find_first_of ("0123456789") != std::string::npos;
}

void expectKnownValues (const std::vector<char>& state, const std::string& where)
{
    const auto values = savedValues (state);
    ASSERT_EQ (values.size(), 10u) << where;
    for (size_t i = 0; i < kTitles.size(); ++i)
    {
        const auto* title = kTitles[i];
        const auto& text = values.at (kIds[i]);
        ASSERT_TRUE (isFiniteNumber (text)) << where << ", " << title << " saved as " << text;
        EXPECT_NEAR (std::strtod (text.c_str(), nullptr), knownPlain (title), 1.0e-3) << where << ", " << title;
    }
}
} // namespace

TEST (BundleHostValues, NonFiniteValuesNeverReachAParameterOrTheNextSession)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct { const char* name; double value; } values[] = { { "NaN", nan }, { "+inf", inf }, { "-inf", -inf } };

    for (const bool throughProcess : { true, false })
    {
        for (const auto& v : values)
        {
            const auto where = std::string (throughProcess ? "process call, " : "controller, ") + v.name;
            HostedModule module;
            ASSERT_TRUE (module.ready()) << "cannot host " << LV_PLUGIN_BINARY;
            ASSERT_TRUE (module.start (48000.0, 512, 2));

            std::array<double, 10> known {}, hostile {};
            for (size_t i = 0; i < kTitles.size(); ++i)
            {
                known[i] = knownNormalised (kTitles[i]);
                hostile[i] = v.value;
            }

            if (throughProcess)
            {
                processWith (module, known);
                processWith (module, hostile);
            }
            else
            {
                for (size_t i = 0; i < kTitles.size(); ++i)
                    module.controller->setParamNormalized (module.paramIds.at (kTitles[i]), known[i]);
                for (size_t i = 0; i < kTitles.size(); ++i)
                    module.controller->setParamNormalized (module.paramIds.at (kTitles[i]), hostile[i]);
                for (size_t i = 0; i < kTitles.size(); ++i)
                    EXPECT_EQ (module.controller->getParamNormalized (module.paramIds.at (kTitles[i])), known[i]) << where << ", " << kTitles[i];
            }

            const auto saved = module.saveState().bytes;
            expectKnownValues (saved, where + ", saved");

            // The next session: a fresh instance restores the state and saves it again.
            HostedModule next;
            ASSERT_TRUE (next.ready());
            MemoryStream stream (saved);
            ASSERT_EQ (next.component->setState (&stream), kResultOk);
            stream.seek (0, IBStream::kIBSeekSet, nullptr);
            next.controller->setComponentState (&stream);
            expectKnownValues (next.saveState().bytes, where + ", saved again by the next session");
            for (size_t i = 0; i < kTitles.size(); ++i)
                EXPECT_NEAR (next.controller->getParamNormalized (next.paramIds.at (kTitles[i])), known[i], 1.0e-6) << where << ", " << kTitles[i];
        }
    }
}

TEST (BundleHostValues, TextThatIsNotANumberGivesNoNonFiniteValue)
{
    HostedModule module;
    ASSERT_TRUE (module.ready()) << "cannot host " << LV_PLUGIN_BINARY;

    for (const auto* title : kTitles)
    {
        for (const char* text : { "nan", "NaN", "inf", "-inf", "1e999", "abc", "", "50" })
        {
            Vst::String128 wide {};
            for (size_t c = 0; text[c] != 0; ++c)
                wide[c] = (Vst::TChar) text[c];
            Vst::ParamValue value = 0.25;
            if (module.controller->getParamValueByString (module.paramIds.at (title), wide, value) == kResultTrue)
            {
                EXPECT_TRUE (std::isfinite (value) && value >= 0.0 && value <= 1.0) << title << ", \"" << text << "\": " << value;
            }
        }
    }
}
