// The module's identity and parameters as a VST3 host sees them.

#include "HostRunner.h"
#include <gtest/gtest.h>
#include <pluginterfaces/vst/vsttypes.h>

namespace
{
using namespace lvtest;

// All tests in this suite read the output of a single run of the info command. Each one asserts
// the exit code first, so a failed run reports its error text and not a string of empty fields.
struct HostInfo : ::testing::Test
{
    static void SetUpTestSuite()
    {
        result = runHost ({ "info", bundlePath() });
    }

    static HostResult result;
};

HostResult HostInfo::result;

TEST_F (HostInfo, FactoryRecord)
{
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto& out = result.out;
    EXPECT_EQ (field (out, "factory.vendor"), "Brenwick");
    EXPECT_EQ (field (out, "factory.url"), "");
    EXPECT_EQ (field (out, "factory.email"), "");
    EXPECT_EQ (field (out, "factory.flags"), "16");
    EXPECT_EQ (field (out, "factory.zeroFilled"), "1");
    EXPECT_EQ (field (out, "factory.classes"), "2");
}

TEST_F (HostInfo, ClassRecords)
{
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // The order is part of the check: class 0 must be the audio module and class 1 its controller.
    const char* categories[] = { "Audio Module Class", "Component Controller Class" };

    for (int i = 0; i < 2; ++i)
    {
        const auto p = "class[" + juce::String (i) + "].";
        EXPECT_EQ (field (result.out, p + "category"), categories[i]);
        EXPECT_EQ (field (result.out, p + "cardinality"), "2147483647");
        EXPECT_EQ (field (result.out, p + "classFlags"), "0");

        // The factory reports each class in a plain and a Unicode record, and both must say the
        // same.
        for (auto key : { "name", "unicode.name" })
            EXPECT_EQ (field (result.out, p + key), "LurrenVimbo");
        for (auto key : { "vendor", "unicode.vendor" })
            EXPECT_EQ (field (result.out, p + key), "Brenwick");
        for (auto key : { "version", "unicode.version" })
            EXPECT_EQ (field (result.out, p + key), "1.0.0");
        for (auto key : { "sdkVersion", "unicode.sdkVersion" })
            EXPECT_EQ (field (result.out, p + key), kVstVersionString); // the SDK the module is built with

        EXPECT_EQ (field (result.out, p + "subCategories"), "Fx");
        // JUCE's ids carry the manufacturer code then the plug-in code in their last eight bytes.
        EXPECT_TRUE (field (result.out, p + "cid").endsWith (juce::String::toHexString ("BrenLrvb", 8, 0).toUpperCase()))
            << field (result.out, p + "cid");
    }

    // Both ids end in the same eight bytes, so they have to differ in the first eight.
    EXPECT_NE (field (result.out, "class[0].cid"), field (result.out, "class[1].cid"));
}

TEST_F (HostInfo, ElevenParametersWithTheHostBypass)
{
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (field (result.out, "parameters"), "11");

    // Listed in the order the host must see them, since the index goes into the field name.
    // "Bypass" here is the plug-in's own parameter, not the host's.
    const struct { const char* name; const char* def; juce::String id; } expected[] = {
        { "Mix", "1", "mix" },          { "Bypass", "0", "bypass" },
        { "FX 1 Amount", "0.5", "amt0" }, { "FX 1 Bypass", "0", "byp0" },
        { "FX 2 Amount", "0.5", "amt1" }, { "FX 2 Bypass", "0", "byp1" },
        { "FX 3 Amount", "0.5", "amt2" }, { "FX 3 Bypass", "0", "byp2" },
        { "FX 4 Amount", "0.5", "amt3" }, { "FX 4 Bypass", "0", "byp3" },
    };

    for (int i = 0; i < 10; ++i)
    {
        const auto line = field (result.out, "param[" + juce::String (i) + "]");
        // VST3 ids are the hash of the parameter's string id, top bit cleared.
        const auto vstId = juce::String ((juce::uint32) expected[i].id.hashCode() & 0x7fffffffu);
        // The trailing space ends the number, so that id=12 doesn't match id=123. The default is
        // checked the same way, as 0 would otherwise match 0.5.
        EXPECT_TRUE (line.startsWith ("id=" + vstId + " ")) << line;
        EXPECT_TRUE (line.contains ("name=\"" + juce::String (expected[i].name) + "\"")) << line;
        EXPECT_TRUE (line.contains ("default=" + juce::String (expected[i].def) + " ")) << line;
        EXPECT_TRUE (line.contains ("automatable=1")) << line;
        EXPECT_FALSE (line.contains ("hostBypass")) << line;
    }

    const auto bypass = field (result.out, "param[10]");
    // The host bypass comes last, and its id is not a hash but the four characters read as one
    // big-endian number: "byps" is 0x62797073, printed as 1652125811.
    EXPECT_TRUE (bypass.startsWith ("id=" + juce::String ((juce::uint32) juce::ByteOrder::bigEndianInt ("byps")) + " ")) << bypass;
    EXPECT_TRUE (bypass.contains ("name=\"Bypass\"")) << bypass;
    EXPECT_TRUE (bypass.contains ("hostBypass=1")) << bypass;
}

} // namespace
