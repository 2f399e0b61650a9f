// The saved state: its XML tree, the binary wrapper the host keeps, and how a restore reads
// both, including data it must refuse.

#include "processor/LurrenVimboProcessor.h"
#include "processor/StateText.h"
#include <gtest/gtest.h>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// Checks what the processor writes as its saved state and what a restore does with good, odd and
// refused input. The fixture sets slots, locks and parameters to known values; the tests then save
// through getStateInformation or createStateXml, restore through setStateInformation or
// applyStateXml, and compare fields, whole saves and the slots' version counters. Those counters
// tell a restore that rewrote equal values from one that touched nothing. The XML inputs sit in a
// table that one parameterised test runs row by row, while the faults of the binary wrapper and
// the depth limit have tests of their own.
juce::MemoryBlock save (LurrenVimboProcessor& proc)
{
    juce::MemoryBlock block;
    proc.getStateInformation (block);
    return block;
}

// Reads the version counter of the four slots, to be compared before and after a restore. A
// restored slot has moved by exactly one; a slot the input does not reach, or refused data, leaves
// it where it was.
std::array<int, 4> versions (const LurrenVimboProcessor& proc)
{
    std::array<int, 4> v {};
    for (size_t i = 0; i < 4; ++i)
        v[i] = proc.slots[i].version.load();
    return v;
}

// Takes the generator by value, so the draw advances the copy and the caller's generator stays
// where it is. Two generators in the same state give the same number, which lets a test show that
// nothing was drawn in between.
int64_t peek (juce::Random r) { return r.nextInt64(); }

// A plain copy of a slot's atomics. The rows and helpers fill it by position, so the order type,
// p0, p1, p2, locked must stay as it is. The version is left out because the tests expect it to
// move even when these values do not.
struct SlotValues
{
    FxType type;
    float p0, p1, p2;
    bool locked;
};

void setSlot (LurrenVimboProcessor& proc, size_t i, const SlotValues& v)
{
    proc.slots[i].store (v.type, { v.p0, v.p1, v.p2 });
    proc.slots[i].locked.store (v.locked);
}

// Loads the atomics one after another, so the copy belongs together only while nobody else writes
// to the slot, as in these tests.
SlotValues slotOf (const LurrenVimboProcessor& proc, size_t i)
{
    const auto& s = proc.slots[i];
    return { s.type.load(), s.p0.load(), s.p1.load(), s.p2.load(), s.locked.load() };
}

// Compares the floats exactly, without a tolerance, since a restored setting must be the same
// float and not just a near one. A failure is reported at these lines, whoever called, so the text
// in where has to say which slot it was.
void expectSlot (const SlotValues& got, const SlotValues& want, const std::string& where)
{
    EXPECT_EQ (got.type, want.type) << where;
    EXPECT_EQ (got.p0, want.p0) << where;
    EXPECT_EQ (got.p1, want.p1) << where;
    EXPECT_EQ (got.p2, want.p2) << where;
    EXPECT_EQ (got.locked, want.locked) << where;
}

// A processor in a known state, different from anything a fresh instance or the table's
// inputs would give.
struct StateFixture : ::testing::Test
{
    // Runs again for each test, since GoogleTest builds a new fixture every time. Slot 3 has type
    // 0 but settings away from 0.5, so that the tests can see an empty slot keep them.
    StateFixture()
    {
        // These three settings are exact in binary, so their saved text is short and can be
        // compared letter by letter. The 0.1, 0.2 and 0.3 of the next slot are not.
        setSlot (proc, 0, { 12, 0.5f, 0.25f, 0.75f, true });
        setSlot (proc, 1, { 3, 0.1f, 0.2f, 0.3f, false });
        setSlot (proc, 2, { 18, 0.9f, 0.0f, 1.0f, false });
        setSlot (proc, 3, { 0, 0.4f, 0.6f, 0.8f, false });
        proc.lastPullRarity.store (2);
        proc.globalLock.store (false);
        // Values go in on the parameter's own scale and not as 0 to 1: the layout test finds this
        // one saved as 42.5.
        proc.setParam ("mix", 42.5f);
        proc.setParam ("amt0", 60.0f);
        proc.setParam ("amt3", 12.3f);
        // Both bypass switches are turned on so that a restore that does not name them can be seen
        // to bring them back to 0.
        proc.setParam ("byp1", 1.0f);
        proc.setParam ("bypass", 1.0f);
    }

    LurrenVimboProcessor proc;
};

//==============================================================================
TEST_F (StateFixture, BinaryLayoutByteByByte)
{
    const auto block = save (proc);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const size_t size = block.getSize();
    // Four bytes of magic, four of length and the closing zero make nine, so there must be more
    // for any text to exist. It stops the test here because size - 9 is unsigned and would wrap
    // round for a smaller block.
    ASSERT_GT (size, 9u);

    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // Puts the length together lowest byte first, whatever the byte order of the machine: 44, 1,
    // 0, 0 gives 44 + 256 = 300. The casts come before the shifts because a byte of 128 or more,
    // promoted to int, would not fit after a shift by 24.
    const uint32_t length = (uint32_t) bytes[4] | ((uint32_t) bytes[5] << 8) | ((uint32_t) bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
    EXPECT_EQ ((size_t) length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const std::string text (reinterpret_cast<const char*> (bytes + 8), length);
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos) << "single-line form";
    // The closing zero lies outside the stored length, so the text itself must hold none.
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    // JUCE's single-line form puts one space between the declaration and the root.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LurrenVimbo>", 0), 0u) << text.substr (0, 80);

    const auto xml = lv::parseStateText (text.data(), text.size());
    ASSERT_NE (xml, nullptr);
    // The false makes the order of attributes count as well, so the saved text and the live tree
    // must agree on it.
    EXPECT_TRUE (xml->isEquivalentTo (proc.createStateXml().get(), false));
    ASSERT_EQ (xml->getTagName(), "LurrenVimbo");

    // Ten parameter children first, then the slots last.
    ASSERT_EQ (xml->getNumChildElements(), 11);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (xml->getChildElement (k)->getTagName(), "PARAM");
    EXPECT_EQ (xml->getChildByAttribute ("id", "amt0")->getStringAttribute ("value"), "60.0");
    EXPECT_EQ (xml->getChildByAttribute ("id", "mix")->getStringAttribute ("value"), "42.5");

    // Index 10 is the last child, behind the ten PARAM elements at 0 to 9. The count asserted
    // above ensures that it exists.
    auto* slots = xml->getChildElement (10);
    ASSERT_EQ (slots->getTagName(), "SLOTS");
    // With the number of attributes fixed first, the reads by position below cover the whole
    // element, and an added attribute fails here.
    ASSERT_EQ (slots->getNumAttributes(), 2);
    EXPECT_EQ (slots->getAttributeName (0), "pull");
    EXPECT_EQ (slots->getAttributeValue (0), "2");
    EXPECT_EQ (slots->getAttributeName (1), "glock");
    EXPECT_EQ (slots->getAttributeValue (1), "0");

    const char* names[] = { "type", "p0", "p1", "p2", "locked" };
    // A nullptr marks a setting whose text is not compared. A float such as 0.1f is not exactly
    // 0.1, and widened to a double it prints as a long decimal; the values given here are those
    // that come out short.
    const char* values[4][5] = {
        { "12", "0.5", "0.25", "0.75", "1" },
        { "3", nullptr, nullptr, nullptr, "0" },
        { "18", nullptr, "0.0", "1.0", "0" },
        { "0", nullptr, nullptr, nullptr, "0" }, // an empty slot keeps its settings too
    };
    ASSERT_EQ (slots->getNumChildElements(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* slot = slots->getChildElement (i);
        EXPECT_EQ (slot->getTagName(), "SLOT");
        ASSERT_EQ (slot->getNumAttributes(), 5);
        for (int a = 0; a < 5; ++a)
        {
            EXPECT_EQ (slot->getAttributeName (a), names[a]) << "slot " << i;
            if (values[i][a] != nullptr)
            {
                EXPECT_EQ (slot->getAttributeValue (a), values[i][a]) << "slot " << i << " " << names[a];
            }
        }
    }

    // Settings are written as the float widened to a double, which reads back to the same float.
    EXPECT_EQ ((float) slots->getChildElement (1)->getDoubleAttribute ("p0"), 0.1f);

    // The slots exist only in the saved copy.
    EXPECT_FALSE (proc.apvts.state.getChildWithName ("SLOTS").isValid());
}

TEST_F (StateFixture, RoundTripKeepsEveryFieldAndMovesEveryVersion)
{
    // The lock must be on in the saved block, because the test later pulls on the restored
    // instance and expects nothing to change.
    proc.globalLock.store (true);
    const auto block = save (proc);

    LurrenVimboProcessor other;
    other.random.setSeed (77);
    const auto versionsBefore = versions (other);
    // A copy taken before the restore. It stays in the seeded state while the restore works on the
    // original, and the two are compared afterwards.
    const auto generator = other.random;

    // Counts begins and ends alike, so zero means that neither was sent. The two empty overrides
    // are there because the listener's base class leaves them pure virtual.
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
        int gestures = 0;
    } counter;
    other.addListener (&counter);
    other.setStateInformation (block.getData(), (int) block.getSize());
    // The counter is declared after the processor and so is destroyed before it. Taking it off the
    // list here keeps the processor from holding a pointer to a dead listener.
    other.removeListener (&counter);

    EXPECT_EQ (counter.gestures, 0) << "a restore starts no gesture of its own";
    EXPECT_EQ (peek (other.random), peek (generator)) << "a restore draws nothing";

    for (size_t i = 0; i < 4; ++i)
    {
        expectSlot (slotOf (other, i), slotOf (proc, i), "slot " + std::to_string (i));
        // Exactly one step for each slot: the type, three settings and lock of a slot arrive as a
        // single change and not as five.
        EXPECT_EQ (other.slots[i].version.load(), versionsBefore[i] + 1) << "slot " << i;
    }
    EXPECT_EQ (other.lastPullRarity.load(), 2);
    EXPECT_TRUE (other.globalLock.load());

    for (auto* p : proc.getParameters())
    {
        // The ID belongs to the ranged class, not to the general parameter the list hands out. The
        // result is used unchecked, so every parameter of the processor has to be a
        // RangedAudioParameter.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_EQ (other.apvts.getRawParameterValue (ranged->getParameterID())->load(),
                   proc.apvts.getRawParameterValue (ranged->getParameterID())->load())
            << ranged->getParameterID();
    }

    // Saving the restored instance gives the same bytes back.
    EXPECT_EQ (save (other), block);

    // The restored global lock holds the pull.
    const auto lineUp = save (other);
    // Slots 1 to 3 were restored unlocked, so their own locks cannot be what holds them. Comparing
    // whole saves also covers the rarity and the parameters.
    other.pull();
    EXPECT_EQ (save (other), lineUp);

    // Restoring an instance's own save leaves its fields and moves its versions.
    const auto ownBefore = versions (proc);
    // The block holds what the instance already has, yet each version must move: it counts
    // restores, not differences in value.
    proc.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (save (proc), block);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (proc.slots[i].version.load(), ownBefore[i] + 1);
}

//==============================================================================
// XML inputs to the restore and what they must leave behind. Slots the input does not reach
// keep the fixture's values; parameters it does not name go back to their defaults, since the
// parameter state follows the restored tree in JUCE's way.
struct RestoreCase
{
    // Also becomes part of the test's name, with everything but letters and digits turned into
    // underscores, so two rows must still differ after that.
    const char* name;
    const char* xml;
    // When true, the restore must refuse the tree, and the expectations in the rest of the row are
    // not looked at.
    bool changesNothing;
    // Empty means that the input has no SLOTS element, so the fixture's rarity and global lock
    // stay. A SLOTS element that lacks the attribute is another matter: it gives 0 and false, and
    // the row says so.
    std::optional<int> rarity;
    std::optional<bool> glock;
    // An empty entry is a slot the input does not reach: it keeps both its values and its version.
    // A filled one must match exactly and have moved its version by one.
    std::array<std::optional<SlotValues>, 4> slots;
    // Empty stands for the default of 100, not for the fixture's 42.5, because a parameter the
    // tree does not name is reset.
    std::optional<float> mix;
    // The initialiser lets most rows end at mix. Empty stands for the default of 50.
    std::optional<float> amt0 {};
};

// What a SLOT without attributes restores to. Rows use it where the input gives nothing, or
// nothing that reads as true for the lock.
const SlotValues unlockedDefaults { 0, 0.5f, 0.5f, 0.5f, false };

// Numbers outside a range are pulled to its ends: pull 7 becomes 3 and -2 becomes 0, type 25
// becomes 19 and -1 becomes 0. Decimals lose their fraction, so 2.5 reads as 2. Settings are not
// held to 0 to 1, so 2.5 and -0.75 stay, but they must be finite as floats: 1e39 is beyond the
// largest float, about 3.4e38, and reads as the missing value 0.5, while 3.0e38 still fits.
const RestoreCase restoreCases[] = {
    { "pull above the range", R"(<LurrenVimbo><SLOTS pull="7" glock="1"/></LurrenVimbo>)", false, 3, true, {}, {} },
    { "pull below the range, glock missing", R"(<LurrenVimbo><SLOTS pull="-2"/></LurrenVimbo>)", false, 0, false, {}, {} },
    { "pull as a decimal", R"(<LurrenVimbo><SLOTS pull="2.5" glock="yes"/></LurrenVimbo>)", false, 2, true, {}, {} },
    { "pull not a number, glock zero", R"(<LurrenVimbo><SLOTS pull="x7" glock="0"/></LurrenVimbo>)", false, 0, false, {}, {} },
    { "pull missing", R"(<LurrenVimbo><SLOTS glock="TRUE"/></LurrenVimbo>)", false, 0, true, {}, {} },
    { "types out of range",
      R"(<LurrenVimbo><SLOTS pull="1"><SLOT type="25" p0="0.1" p1="0.2" p2="0.3" locked="0"/>)"
      R"(<SLOT type="-1" p0="0.4" p1="0.5" p2="0.6"/><SLOT type="2.5"/><SLOT/></SLOTS></LurrenVimbo>)",
      false, 1, false,
      { SlotValues { 19, 0.1f, 0.2f, 0.3f, false }, SlotValues { 0, 0.4f, 0.5f, 0.6f, false },
        SlotValues { 2, 0.5f, 0.5f, 0.5f, false }, unlockedDefaults }, {} },
    { "settings taken as stored",
      R"(<LurrenVimbo><SLOTS><SLOT type="4" p0="2.5" p2="-0.75"/><SLOT type="9" p0="1e3" p1="0" p2=" 0.125"/></SLOTS></LurrenVimbo>)",
      false, 0, false,
      { SlotValues { 4, 2.5f, 0.5f, -0.75f, false }, SlotValues { 9, 1000.0f, 0.0f, 0.125f, false }, std::nullopt, std::nullopt }, {} },
    // NaN and infinity would reach the units and break the next save: read as missing.
    { "settings that are not finite",
      R"(<LurrenVimbo><SLOTS><SLOT type="4" p0="nan" p1="inf" p2="-inf"/><SLOT type="9" p0="1e39" p1="-NaN" p2="3.0e38"/></SLOTS></LurrenVimbo>)",
      false, 0, false,
      { SlotValues { 4, 0.5f, 0.5f, 0.5f, false }, SlotValues { 9, 0.5f, 0.5f, 3.0e38f, false }, std::nullopt, std::nullopt }, {} },
    { "locked yes TRUE 0 empty",
      R"(<LurrenVimbo><SLOTS><SLOT locked="yes"/><SLOT locked="TRUE"/><SLOT locked="0"/><SLOT locked=""/></SLOTS></LurrenVimbo>)",
      false, 0, false,
      { SlotValues { 0, 0.5f, 0.5f, 0.5f, true }, SlotValues { 0, 0.5f, 0.5f, 0.5f, true }, unlockedDefaults, unlockedDefaults }, {} },
    { "locked 1 spaced-true false missing",
      R"(<LurrenVimbo><SLOTS><SLOT locked="1"/><SLOT locked=" true "/><SLOT locked="false"/><SLOT/></SLOTS></LurrenVimbo>)",
      false, 0, false,
      { SlotValues { 0, 0.5f, 0.5f, 0.5f, true }, SlotValues { 0, 0.5f, 0.5f, 0.5f, true }, unlockedDefaults, unlockedDefaults }, {} },
    { "locked YeS 2 no x",
      R"(<LurrenVimbo><SLOTS><SLOT locked="YeS"/><SLOT locked="2"/><SLOT locked="no"/><SLOT locked="x"/></SLOTS></LurrenVimbo>)",
      false, 0, false,
      { SlotValues { 0, 0.5f, 0.5f, 0.5f, true }, SlotValues { 0, 0.5f, 0.5f, 0.5f, true }, unlockedDefaults, unlockedDefaults }, {} },
    { "two children restore two slots",
      R"(<LurrenVimbo><SLOTS pull="3"><SLOT type="5" p0="0.1" p1="0.1" p2="0.1"/><SLOT type="6" locked="1"/></SLOTS></LurrenVimbo>)",
      false, 3, false,
      { SlotValues { 5, 0.1f, 0.1f, 0.1f, false }, SlotValues { 6, 0.5f, 0.5f, 0.5f, true }, std::nullopt, std::nullopt }, {} },
    { "six children restore four slots",
      R"(<LurrenVimbo><SLOTS><SLOT type="1"/><SLOT type="2"/><SLOT type="3"/><SLOT type="4"/><SLOT type="5"/><SLOT type="6"/></SLOTS></LurrenVimbo>)",
      false, 0, false,
      { SlotValues { 1, 0.5f, 0.5f, 0.5f, false }, SlotValues { 2, 0.5f, 0.5f, 0.5f, false },
        SlotValues { 3, 0.5f, 0.5f, 0.5f, false }, SlotValues { 4, 0.5f, 0.5f, 0.5f, false } }, {} },
    { "a child of another name is a slot",
      R"(<LurrenVimbo><SLOTS><FOO type="7" p1="0.25"/></SLOTS></LurrenVimbo>)",
      false, 0, false, { SlotValues { 7, 0.5f, 0.25f, 0.5f, false }, std::nullopt, std::nullopt, std::nullopt }, {} },
    { "another root name",
      R"(<OtherPlugin><PARAM id="mix" value="5.0"/><SLOTS pull="3" glock="1"><SLOT type="1"/></SLOTS></OtherPlugin>)",
      true, {}, {}, {}, {} },
    { "root name in another case",
      R"(<lurrenvimbo><PARAM id="mix" value="5.0"/><SLOTS pull="3"><SLOT type="1"/></SLOTS></lurrenvimbo>)",
      true, {}, {}, {}, {} },
    { "no SLOTS restores the parameters alone",
      R"(<LurrenVimbo><PARAM id="mix" value="25.0"/><SLOT type="1"/></LurrenVimbo>)",
      false, std::nullopt, std::nullopt, {}, 25.0f },
    // A value that is not a finite number reads as missing: the parameter takes its default.
    { "parameter values nan and inf",
      R"(<LurrenVimbo><PARAM id="mix" value="nan"/><PARAM id="amt0" value="inf"/></LurrenVimbo>)",
      false, std::nullopt, std::nullopt, {}, 100.0f, 50.0f },
    { "parameter values -inf and 1e999",
      R"(<LurrenVimbo><PARAM id="mix" value="-inf"/><PARAM id="amt0" value="1e999"/></LurrenVimbo>)",
      false, std::nullopt, std::nullopt, {}, 100.0f, 50.0f },
    { "parameter values abc and a spaced number",
      R"(<LurrenVimbo><PARAM id="mix" value=" 25.5"/><PARAM id="amt0" value="abc"/></LurrenVimbo>)",
      false, std::nullopt, std::nullopt, {}, 25.5f, 50.0f },
    { "parameters and slots together",
      R"(<LurrenVimbo><PARAM id="mix" value="77.7"/><SLOTS pull="1"><SLOT type="13"/></SLOTS></LurrenVimbo>)",
      false, 1, false, { SlotValues { 13, 0.5f, 0.5f, 0.5f, false }, std::nullopt, std::nullopt, std::nullopt }, 77.7f },
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// RestoreCase. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter interface alone instead of TestWithParam, which has ::testing::Test as a
// base already; StateFixture brings that base, and it must be there once.
class RestoreCases : public StateFixture, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P (RestoreCases, ApplyStateXml)
{
    const auto& c = GetParam();
    // Every row has to parse, also those that must change nothing, so that the refusal they check
    // is the restore's and not the parser's.
    const auto xml = lv::parseStateText (c.xml, std::strlen (c.xml));
    ASSERT_NE (xml, nullptr);

    const auto blockBefore = save (proc);
    const auto versionsBefore = versions (proc);
    std::array<SlotValues, 4> slotsBefore;
    for (size_t i = 0; i < 4; ++i)
        slotsBefore[i] = slotOf (proc, i);
    const int rarityBefore = proc.lastPullRarity.load();
    const bool glockBefore = proc.globalLock.load();

    proc.applyStateXml (*xml);

    // Refusal is judged on the whole save and the versions. The return is needed because the
    // checks below expect unnamed parameters at their defaults, whereas a refused tree leaves the
    // fixture's values.
    if (c.changesNothing)
    {
        EXPECT_EQ (save (proc), blockBefore);
        EXPECT_EQ (versions (proc), versionsBefore);
        return;
    }

    EXPECT_EQ (proc.lastPullRarity.load(), c.rarity.value_or (rarityBefore));
    EXPECT_EQ (proc.globalLock.load(), c.glock.value_or (glockBefore));
    // The tolerance leaves room for rounding in a parameter's value, unlike the slot settings,
    // which are compared exactly.
    EXPECT_NEAR (proc.mixValue->load(), c.mix.value_or (100.0f), 1.0e-4f);

    for (size_t i = 0; i < 4; ++i)
    {
        const auto where = "slot " + std::to_string (i);
        expectSlot (slotOf (proc, i), c.slots[i].value_or (slotsBefore[i]), where);
        // For the row with two SLOT children this asks for one step in slots 0 and 1 and none in
        // slots 2 and 3.
        EXPECT_EQ (proc.slots[i].version.load(), versionsBefore[i] + (c.slots[i].has_value() ? 1 : 0)) << where;
    }

    EXPECT_NEAR (proc.amtValues[0]->load(), c.amt0.value_or (50.0f), 1.0e-4f);
    // No row names byp1 or bypass, so both must fall from the fixture's 1 to their default of 0.
    EXPECT_EQ (proc.bypValues[1]->load(), 0.0f);
    EXPECT_EQ (proc.bypassValue->load(), 0.0f);

    // Whatever was restored can be saved and read back, with a finite value for every parameter,
    // also one the restore left at its default.
    const auto saved = save (proc);
    const auto reread = lv::parseStateBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getTagName(), "LurrenVimbo");
    int params = 0;
    for (auto* param : reread->getChildWithTagNameIterator ("PARAM"))
    {
        ++params;
        const auto value = param->getStringAttribute ("value", "missing");
        // Being finite is not enough: text without a number, such as abc or the fallback word
        // missing, converts to 0 and would pass. Asking for a digit catches those.
        EXPECT_TRUE (std::isfinite (value.getDoubleValue()) && value.containsAnyOf ("0123456789"))
            << param->getStringAttribute ("id") << " saved as " << value;
    }
    // Without the count, a save with no PARAM elements would pass the loop unseen. Ten are due
    // even when the input named none.
    EXPECT_EQ (params, 10);
}

INSTANTIATE_TEST_SUITE_P (State, RestoreCases, ::testing::ValuesIn (restoreCases),
                          [] (const auto& testInfo)
                          {
                              // GoogleTest takes only letters, digits and underscores here: "pull
                              // as a decimal" becomes pull_as_a_decimal. The cast matters because
                              // isalnum is undefined for a negative char.
                              std::string n = testInfo.param.name;
                              for (auto& ch : n)
                                  if (! std::isalnum ((unsigned char) ch))
                                      ch = '_';
                              return n;
                          });

TEST_F (StateFixture, OtherChildrenOfTheRootPassThroughAheadOfTheNewSlots)
{
    // The two SLOTS differ in both attributes, so the results show which one was read: 1 and
    // unlocked for the first, 3 and locked for the second.
    const std::string text = R"(<LurrenVimbo><EXTRA a="1"><INNER/></EXTRA><SLOTS pull="1"/><SLOTS pull="3" glock="1"/></LurrenVimbo>)";
    const auto xml = lv::parseStateText (text.data(), text.size());
    proc.applyStateXml (*xml);

    EXPECT_EQ (proc.lastPullRarity.load(), 1) << "the first SLOTS is the one read";
    EXPECT_FALSE (proc.globalLock.load());

    // Goes round twice to show that building a save leaves the live tree alone. If the new SLOTS
    // stayed in it, the second save would find pull 1 in the kept place.
    for (int save = 0; save < 2; ++save)
    {
        const auto saved = proc.createStateXml();
        const int n = saved->getNumChildElements();
        ASSERT_GE (n, 3);

        auto* extra = saved->getChildByName ("EXTRA");
        ASSERT_NE (extra, nullptr);
        EXPECT_EQ (extra->getStringAttribute ("a"), "1");
        EXPECT_NE (extra->getChildByName ("INNER"), nullptr);

        // The input's second SLOTS is kept as it was, ahead of the new one, which comes last.
        int kept = -1;
        // Stops short of the last child, which is the newly written SLOTS and must not be taken
        // for the kept one.
        for (int k = 0; k < n - 1; ++k)
            if (saved->getChildElement (k)->hasTagName ("SLOTS"))
                kept = k;
        ASSERT_GE (kept, 0);
        EXPECT_EQ (saved->getChildElement (kept)->getStringAttribute ("pull"), "3");
        EXPECT_EQ (saved->getChildElement (kept)->getNumChildElements(), 0);
        EXPECT_TRUE (saved->getChildElement (n - 1)->hasTagName ("SLOTS"));
        EXPECT_EQ (saved->getChildElement (n - 1)->getStringAttribute ("pull"), "1");
        EXPECT_EQ (saved->getChildElement (n - 1)->getNumChildElements(), 4);
    }

    // Restoring such a save reads the kept SLOTS, since it now comes first.
    proc.applyStateXml (*proc.createStateXml());
    // The save held the kept SLOTS with pull 3 ahead of the new one with pull 1, and the first is
    // read, so the rarity goes from 1 to 3.
    EXPECT_EQ (proc.lastPullRarity.load(), 3);
    EXPECT_TRUE (proc.globalLock.load());
}

//==============================================================================
// Host data that must be refused, or read despite its faults.
TEST_F (StateFixture, BinaryEdgeCases)
{
    LurrenVimboProcessor source;
    setSlot (source, 0, { 16, 0.3f, 0.3f, 0.3f, false });
    source.lastPullRarity.store (3);
    source.setParam ("mix", 5.0f);
    const auto good = save (source);

    // Copies the good block and overwrites just the length field, lowest byte first: 258 is
    // written as 2, 1, 0, 0. Text and magic stay intact, so the length alone decides the outcome.
    auto withLength = [&] (uint32_t length)
    {
        juce::MemoryBlock b (good);
        auto* bytes = static_cast<uint8_t*> (b.getData());
        for (int k = 0; k < 4; ++k)
            bytes[4 + k] = (uint8_t) (length >> (8 * k));
        return b;
    };
    // Gives the text a matching wrapper, so that a refusal is down to the text and not to the
    // length or magic.
    auto wrapped = [] (const std::string& text) { return lv::wrapStateText (text.data(), text.size()); };

    const auto textLength = (uint32_t) (good.getSize() - 9);
    // The shortened copy keeps its old length field. That length is cut to the data, and what
    // remains stops in the middle of the XML, so it must be refused.
    juce::MemoryBlock wrongMagic (good), bigEndianMagic (good), noZero (good), truncatedData (good.getData(), good.getSize() - 40);
    static_cast<char*> (wrongMagic.getData())[3] = '?';
    std::memcpy (bigEndianMagic.getData(), "!2CV", 4);
    static_cast<char*> (noZero.getData())[good.getSize() - 1] = 'x';

    // An empty size means the whole block; a given one is what the host claims instead. In the cut
    // UTF-8 row the text is 13 + 17 + 14 + 1 = 45 bytes, so 8 + 45 ends the data on the stray
    // byte, with the closing zero left out. Lengths with the top bit set are refused, whereas
    // 0x7fffffff is merely cut to the data.
    const struct { const char* name; juce::MemoryBlock data; std::optional<int> size; bool restores; } cases[] = {
        { "nothing", {}, 0, false },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8), 8, false },
        { "size below the data", good, 8, false },
        { "negative size", good, -1, false },
        { "wrong magic", wrongMagic, {}, false },
        { "magic in the other byte order", bigEndianMagic, {}, false },
        { "zero length", withLength (0), {}, false },
        { "top bit of the length set", withLength (0x80000000u | textLength), {}, false },
        { "all length bits set", withLength (0xffffffffu), {}, false },
        { "length cut inside the text", withLength (textLength / 2), {}, false },
        { "text that is not XML", wrapped ("this is not xml"), {}, false },
        { "XML of another plug-in", wrapped ("<Other><SLOTS pull=\"1\"/></Other>"), {}, false },
        { "text that is not UTF-8", wrapped ("<LurrenVimbo><SLOTS pull=\"1\"/><X a=\"\xff\"/></LurrenVimbo>"), {}, false },
        { "a cut UTF-8 sequence at the end", wrapped ("<LurrenVimbo><SLOTS pull=\"1\"/></LurrenVimbo>\xf0"), (int) (8 + 45), false },
        { "length beyond the data is cut to it", withLength (textLength + 1000), {}, true },
        { "largest positive length", withLength (0x7fffffffu), {}, true },
        { "closing byte not zero", noZero, {}, true },
        { "data without the closing zero", good, (int) good.getSize() - 1, true },
        { "data cut short of the length", truncatedData, {}, false },
    };

    for (const auto& c : cases)
    {
        LurrenVimboProcessor target;
        // Differs from the 3 of the good block and from the pull of 1 in the refused texts, so a
        // partial restore would show.
        target.lastPullRarity.store (0);
        const auto before = save (target);
        const auto versionsBefore = versions (target);

        target.setStateInformation (c.data.getSize() > 0 ? c.data.getData() : nullptr, c.size.value_or ((int) c.data.getSize()));

        if (c.restores)
        {
            // Compared with the good block, not with the altered input: once restored, the
            // instance writes a correct length and closing zero again.
            EXPECT_EQ (save (target), good) << c.name;
        }
        else
        {
            EXPECT_EQ (save (target), before) << c.name;
            EXPECT_EQ (versions (target), versionsBefore) << c.name;
        }
    }
}
// JUCE's reading recurses per level, so nesting past a hundred levels is refused.
TEST_F (StateFixture, NestingDepthIsLimited)
{
    // The root, then SLOTS beside an extra child that holds a chain of elements.
    auto nested = [] (int levels)
    {
        std::string chain;
        // The root and EXTRA are the first two levels, so 100 levels take 98 nested elements here.
        for (int k = 0; k < levels - 2; ++k)
            chain += "<a>";
        for (int k = 0; k < levels - 2; ++k)
            chain += "</a>";
        return "<LurrenVimbo><SLOTS pull=\"1\"/><EXTRA>" + chain + "</EXTRA></LurrenVimbo>";
    };

    for (const auto& [levels, accepted] : { std::pair { 100, true }, std::pair { 101, false }, std::pair { 20000, false } })
    {
        const auto text = nested (levels);

        {
            LurrenVimboProcessor target;
            target.lastPullRarity.store (3);
            const auto data = lv::wrapStateText (text.data(), text.size());
            target.setStateInformation (data.getData(), (int) data.getSize());
            EXPECT_EQ (target.lastPullRarity.load(), accepted ? 1 : 3) << levels << " levels, host data";
        }

        // A tree parsed elsewhere (here by JUCE, on text the test made), where the restore's
        // own limit has to hold.
        if (levels <= 1000)
        {
            const auto xml = juce::parseXML (juce::String (text));
            ASSERT_NE (xml, nullptr);
            // The same processor serves each round, and the accepted one leaves 1 behind. Without
            // this reset the 101 level round would find 1 where it expects 3.
            proc.lastPullRarity.store (3);
            proc.applyStateXml (*xml);
            EXPECT_EQ (proc.lastPullRarity.load(), accepted ? 1 : 3) << levels << " levels, preset";
        }
    }
}
} // namespace
