// The parse path for outside text: hostile saved states and preset files, each through the
// host's restore and through the preset loader, and valid files, whose tree must be the one
// JUCE's own parser builds.

#include "PresetMenu.h"
#include "StateText.h"
#include "processor/LurrenVimboProcessor.h"
#include <gtest/gtest.h>
#include <array>
#include <string>

namespace
{
// Sends XML text, broken, oversized or merely unusual, down two routes into a processor: wrapped
// as host data, and written to a preset file that the preset loader reads. Small builders put the
// texts together, and a table pairs each with whether it must restore. For a refused text,
// snapshots taken before and after must be equal; for an accepted one the rarity, slot 0 and its
// version must show the change. Further tests hold the parser to the size it is given, compare its
// trees with those of JUCE's parser, and carry a wide tree through two sessions.
std::string repeated (const std::string& s, int times)
{
    std::string r;
    for (int i = 0; i < times; ++i)
        r += s;
    return r;
}

// What every restorable case holds, so that a restore shows in the rarity and slot 0.
const std::string slots = R"(<SLOTS pull="1"><SLOT type="4" p0="0.3" p1="0.6" p2="0.2"/></SLOTS>)";
const std::string body = R"(<LurrenVimbo><PARAM id="mix" value="25.0"/>)" + slots + "</LurrenVimbo>";
const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// The levels are counted below the root, so 50 makes a tree 51 deep, inside the limit of a
// hundred. The slots come first, so that a reader which stopped at the nesting would already have
// met them.
std::string nestedIn (const std::string& open, const std::string& close, int levels)
{
    return "<LurrenVimbo>" + slots + repeated (open, levels) + repeated (close, levels) + "</LurrenVimbo>";
}

// The subset lands between the brackets of the DOCTYPE, where entities are declared, and the
// content inside the root, where they are used.
std::string withDoctype (const std::string& subset, const std::string& content)
{
    return "<!DOCTYPE LurrenVimbo [" + subset + "]><LurrenVimbo>" + content + "</LurrenVimbo>";
}

// `count` attributes, a0="" a1="" and so on.
std::string attributes (int count)
{
    std::string r;
    // Each one starts with a space, so the result can follow an element name directly. The numbers
    // keep the names apart, since an attribute given twice would make the XML invalid and hide
    // what the count is meant to test.
    for (int i = 0; i < count; ++i)
        r += " a" + std::to_string (i) + "=\"\"";
    return r;
}

// The root holding the slots and `children` empty elements, which make 8 + children items.
std::string rootWithChildren (const std::string& child, int children)
{
    // The eight are the root, SLOTS and SLOT plus their five attributes: pull, type, p0, p1 and
    // p2.
    return "<LurrenVimbo>" + slots + repeated (child, children) + "</LurrenVimbo>";
}

// The text is a std::string and not a plain pointer because one case contains zero bytes, which
// its size has to cover.
struct HostileCase
{
    const char* name;
    std::string text;
    bool restores;
};

// A file that an external entity could pull in; refused documents never read it.
juce::File localFile()
{
    // A static, so the file is written on the first call and later calls return the same path.
    static const juce::File f = []
    {
        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lv-entity-target.xml");
        // Holds a valid SLOTS with values unlike those of the cases, 2 and 9 against 1 and 4, so
        // that its content would be recognisable if it reached an instance.
        file.replaceWithText (R"(<SLOTS pull="2"><SLOT type="9"/></SLOTS>)");
        return file;
    }();
    return f;
}

std::vector<HostileCase> hostileCases()
{
    const auto path = localFile().getFullPathName().toStdString();
    const std::string laughs = [] {
        // Each entity names the one before it ten times: l0 is 3 characters, l1 is 30, and l9
        // would be 3 times 10 to the 9th, or three billion, from a very short text.
        std::string s = R"(<!ENTITY l0 "lol">)";
        for (int i = 1; i < 10; ++i)
            s += "<!ENTITY l" + std::to_string (i) + " \"" + repeated ("&l" + std::to_string (i - 1) + ";", 10) + "\">";
        return s;
    }();

    // The limits are tested on both sides: 8 + 8184 = 8192 items pass and 8193 do not, 256
    // attributes pass and 257 do not. Markup inside comments, CDATA, instructions and quoted
    // values must not count towards depth or width. The UTF-16 text is given its size of 10, as it
    // would otherwise end at its first zero byte. The empty instruction is split into two literals
    // because two question marks followed by > can be read as a trigraph.
    return {
        { "entity referring to itself, in an attribute", withDoctype (R"(<!ENTITY a "&a;">)", R"(<PARAM id="mix" value="&a;"/>)" + slots), false },
        { "entity referring to itself, in text", withDoctype (R"(<!ENTITY a "&a;">)", slots + "&a;"), false },
        { "entities referring to each other", withDoctype (R"(<!ENTITY a "&b;"><!ENTITY b "&a;">)", slots + "&a;"), false },
        { "billion laughs", withDoctype (laughs, R"(<PARAM id="mix" value="&l9;"/>)" + slots), false },
        { "external entity naming a local file", withDoctype ("<!ENTITY e SYSTEM \"file://" + path + "\">", "&e;"), false },
        { "external DTD naming a local file", "<!DOCTYPE LurrenVimbo SYSTEM \"" + path + "\">" + body, false },
        { "parameter entity naming a local file", withDoctype ("<!ENTITY % p SYSTEM \"" + path + "\"> %p;", slots), false },
        { "an entity that expands to nothing", withDoctype (R"(<!ENTITY e "">)", R"(<PARAM id="mix" value="&e;"/>)" + slots), false },
        { "an empty DTD", "<!DOCTYPE LurrenVimbo>" + body, false },
        { "an entity never declared", R"(<LurrenVimbo><PARAM id="mix" value="&e;"/>)" + slots + "</LurrenVimbo>", false },
        { "nesting 5000 deep", nestedIn ("<a>", "</a>", 5000), false },
        { "nesting hidden by /> in attribute values", nestedIn (R"(<a x="/>" y="/>">)", "</a>", 5000), false },
        { "nesting hidden by </ in attribute values", nestedIn (R"(<a x="</">)", "</a>", 5000), false }, // '<' is not allowed there
        { "/> in attribute values within the limit", nestedIn (R"(<a x="/>" y="/>">)", "</a>", 50), true },
        { "nesting inside a comment", "<LurrenVimbo><!--" + repeated ("<a>", 5000) + "-->" + slots + "</LurrenVimbo>", true },
        { "nesting inside CDATA", "<LurrenVimbo><![CDATA[" + repeated ("<a>", 5000) + "]]>" + slots + "</LurrenVimbo>", true },
        { "an empty processing instruction", "<LurrenVimbo><?" "?>c" + slots + "</LurrenVimbo>", false },
        { "a processing instruction and text", "<LurrenVimbo><?pi data?>c" + slots + "</LurrenVimbo>", true },
        { "byte order mark and declaration", "\xef\xbb\xbf" + declaration + "\r\n" + body + "\r\n", true },
        { "a declaration naming another encoding", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)" + body, true },
        { "a declaration after the start", " " + declaration + body, false },
        { "a lone continuation byte", "<LurrenVimbo a=\"\x80\">" + slots + "</LurrenVimbo>", false },
        { "a cut sequence", "<LurrenVimbo a=\"\xc3\">" + slots + "</LurrenVimbo>", false },
        { "an overlong encoding", "<LurrenVimbo a=\"\xc0\xaf\">" + slots + "</LurrenVimbo>", false },
        { "an encoded surrogate", "<LurrenVimbo a=\"\xed\xa0\x80\">" + slots + "</LurrenVimbo>", false },
        { "UTF-16 with its byte order mark", std::string ("\xff\xfe<\0L\0/\0>\0", 10), false },
        { "cut short", body.substr (0, body.size() / 2), false },
        { "an unclosed comment", "<LurrenVimbo>" + slots + "<!-- </LurrenVimbo>", false },
        { "text after the root", body + "x", false },
        { "another root", R"(<OtherPlugin><PARAM id="mix" value="5.0"/>)" + slots + "</OtherPlugin>", false },
        { "nothing but a declaration", declaration, false },

        // Wide trees near the preset file limit, which JUCE's classes would build in the square
        // of their width, and the limits themselves.
        { "100000 attributes on the root", "<LurrenVimbo" + attributes (100000) + ">" + slots + "</LurrenVimbo>", false },
        { "100000 attributes on an unknown child", "<LurrenVimbo>" + slots + "<X" + attributes (100000) + "/></LurrenVimbo>", false },
        { "100000 attributes on a SLOT", R"(<LurrenVimbo><SLOTS pull="1"><SLOT type="4")" + attributes (100000) + "/></SLOTS></LurrenVimbo>", false },
        { "250000 children of the root", rootWithChildren ("<c/>", 250000), false },
        { "140000 children of SLOTS", R"(<LurrenVimbo><SLOTS pull="1"><SLOT type="4"/>)" + repeated ("<SLOT/>", 140000) + "</SLOTS></LurrenVimbo>", false },
        { "38000 PARAM children", "<LurrenVimbo>" + repeated (R"(<PARAM id="mix" value="1"/>)", 38000) + slots + "</LurrenVimbo>", false },
        { "257 attributes on an unknown child", "<LurrenVimbo>" + slots + "<X" + attributes (257) + "/></LurrenVimbo>", false },
        { "256 attributes on an unknown child", "<LurrenVimbo>" + slots + "<X" + attributes (256) + "/></LurrenVimbo>", true },
        { "8193 items", rootWithChildren ("<c/>", 8185), false },
        { "8192 items", rootWithChildren ("<c/>", 8184), true },
        { "text runs count as items", rootWithChildren ("<c/>t", 4093), false }, // 8194 with them, 4101 without
        { "= and > inside values", "<LurrenVimbo>" + slots + "<X a='" + repeated ("=>\"", 1000) + "' b=\"" + repeated ("='", 1000) + "\"/></LurrenVimbo>", true },
        { "= in comments, CDATA and instructions",
          "<LurrenVimbo><!--" + repeated ("a=\"\" ", 300) + "--><![CDATA[" + repeated ("a=\"\" >", 300) + "]]><?pi " + repeated ("a=\"\" >", 300) + "?>"
              + slots + "</LurrenVimbo>", true },
    };
}

// The saved bytes show a change in any saved value; the versions also show a slot that was written
// again with equal values.
struct Snapshot
{
    juce::MemoryBlock saved;
    std::array<int, 4> versions {};
    bool operator== (const Snapshot& o) const { return saved == o.saved && versions == o.versions; }
};

Snapshot snapshot (LurrenVimboProcessor& proc)
{
    Snapshot s;
    proc.getStateInformation (s.saved);
    for (size_t i = 0; i < 4; ++i)
        s.versions[i] = proc.slots[i].version.load();
    return s;
}

// A restored text is recognised by the three marks that the shared slots element leaves: rarity 1,
// type 4 and one step of slot 0's version. A refused one must leave the whole snapshot equal, so a
// half finished restore fails too.
void expectOutcome (LurrenVimboProcessor& proc, const Snapshot& before, const HostileCase& c, const char* path)
{
    if (c.restores)
    {
        EXPECT_EQ (proc.lastPullRarity.load(), 1) << c.name << ", " << path;
        EXPECT_EQ (proc.slots[0].type.load(), 4) << c.name << ", " << path;
        EXPECT_EQ (proc.slots[0].version.load(), before.versions[0] + 1) << c.name << ", " << path;
    }
    else
    {
        EXPECT_TRUE (snapshot (proc) == before) << c.name << ", " << path << ": refused text changed the instance";
    }
}
} // namespace

TEST (StateText, HostileTextsThroughTheRestoreAndThePresetLoader)
{
    // One file is overwritten for each case and deleted when this object goes out of scope.
    const juce::TemporaryFile presetFile (".lurren");

    for (const auto& c : hostileCases())
    {
        LurrenVimboProcessor proc;
        // Rarity 3 and type 12 are unlike the 1 and 4 of the cases, so an accepted text has
        // something to change.
        proc.lastPullRarity.store (3);
        proc.slots[0].store (12, { 0.5f, 0.5f, 0.5f });

        // The host's path: the text in the binary wrapper.
        auto before = snapshot (proc);
        const auto wrapped = lv::wrapStateText (c.text.data(), c.text.size());
        proc.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        expectOutcome (proc, before, c, "host data");

        // The preset path: the text as a file.
        proc.lastPullRarity.store (3);
        // The host's route may just have left 1 and 4 here. They are set back, and the snapshot is
        // taken again afterwards, so that the second route is judged by itself.
        proc.slots[0].store (12, { 0.5f, 0.5f, 0.5f });
        before = snapshot (proc);
        // Stops the test if the write fails, since the loader would otherwise read the text of the
        // case before.
        ASSERT_TRUE (presetFile.getFile().replaceWithData (c.text.data(), c.text.size()));
        // A text can be refused at either step: the loader returns null and nothing is applied, or
        // the restore turns the tree down. The outcome is checked in both cases.
        if (auto xml = lvpresets::readPresetXml (presetFile.getFile()))
            proc.applyStateXml (*xml);
        expectOutcome (proc, before, c, "preset file");
    }
}

TEST (StateText, OnlyTheGivenBytesAreRead)
{
    // The same text followed by what would make it whole, or by a NUL: only the size counts.
    const std::string text = body + "garbage";
    EXPECT_NE (lv::parseStateText (text.data(), body.size()), nullptr);
    // One byte less drops the final > of the root. It still lies next in memory, so a parser that
    // read past its size would wrongly succeed.
    EXPECT_EQ (lv::parseStateText (text.data(), body.size() - 1), nullptr);
    EXPECT_EQ (lv::parseStateText (text.data(), text.size()), nullptr);
    EXPECT_EQ (lv::parseStateText (text.data(), 0), nullptr);

    // Here the zero is inside the given size, so it counts as content and may not be taken for the
    // end of the text.
    const std::string withZero = body + std::string (1, '\0');
    EXPECT_EQ (lv::parseStateText (withZero.data(), withZero.size()), nullptr) << "a zero byte is not text";
}

TEST (StateText, TheTreeIsTheOneJucesParserBuildsFromValidFiles)
{
    LurrenVimboProcessor proc;
    proc.slots[2].store (17, { 0.125f, 2.5f, -0.75f });
    proc.setParam ("amt1", 33.3f);
    juce::MemoryBlock saved;
    proc.getStateInformation (saved);
    // Points past the eight bytes of magic and length into the saved block, which therefore has to
    // stay unchanged while the pointer is used. The text is nine bytes shorter than the block, as
    // the closing zero goes too.
    const auto* savedText = static_cast<const char*> (saved.getData()) + 8;

    const std::string valid[] = {
        // What a host keeps, and a preset file as the editor writes it (CR LF, wrapped lines).
        std::string (savedText, saved.getSize() - 9),
        proc.createStateXml()->toString().toStdString(),
        // Everything a valid file may hold beyond that: quotes of both kinds, entities and
        // character references, text around children, comments, CDATA, CR LF in text,
        // characters beyond ASCII.
        declaration + "\r\n<!-- a preset -->\r\n<?editor saved?>\r\n"
            "<LurrenVimbo note='\"quoted\" &amp; &lt;tagged&gt;' line=\"a&#10;b&#13;&#9;c\" e=\"&#233;&#x1F600;\xc3\xa9\" empty=\"\">\r\n"
            "  <PARAM id=\"mix\" value=\"12.5\"/>\r\n"
            "  before <EXTRA a=\"1\" b=\"2\" c=\"3\"><INNER>x&apos;y</INNER></EXTRA> after\r\n"
            "  one<!-- joined -->two\r\nline\r\n"
            "  <TEXT>  spaced  <![CDATA[ <not> &amp; a tag ]]>tail<![CDATA[]]></TEXT>\r\n"
            "  <SPACES>   \r\n\t </SPACES>\r\n"
            "  <SLOTS pull=\"2\" glock=\"1\"><SLOT type=\"3\" p0=\"0.1\"/></SLOTS>\r\n"
            "</LurrenVimbo>\r\n",
    };

    for (const auto& text : valid)
    {
        const auto ours = lv::parseStateText (text.data(), text.size());
        const auto juces = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        ASSERT_NE (ours, nullptr) << text;
        ASSERT_NE (juces, nullptr) << text;
        // With false the order of attributes must match as well. The printed forms are then
        // compared, so a difference in text also shows.
        EXPECT_TRUE (ours->isEquivalentTo (juces.get(), false)) << text;
        EXPECT_EQ (ours->toString(), juces->toString());
    }
}

TEST (StateText, WideTreesWithinTheLimitsPassThroughFromSessionToSession)
{
    // An unknown child with the most attributes an element may have and children of its own,
    // and thousands of children of the root: about 7,500 items in all.
    std::string children;
    for (int i = 0; i < 100; ++i)
        children += "<Y b=\"" + std::to_string (i) + "\"/>";
    // Takes the limit itself from the parser's constant, so the element stays at the most allowed
    // if that number changes.
    const auto unknown = "<X" + attributes (lv::kMaxStateAttributes) + ">" + children + "</X>";
    // The items are 1 for the root, 3 for PARAM, 1 + 256 for the unknown element, 200 for its
    // children, 7000 plain ones and 7 for the slots: 7468, below the limit of 8192.
    const auto text = R"(<LurrenVimbo><PARAM id="mix" value="30.0"/>)" + unknown + repeated ("<c/>", 7000) + slots + "</LurrenVimbo>";
    // The unknown element parsed by itself, as the measure for what comes back. This works because
    // the parser takes any root name; it is the restore that asks for the right one.
    const auto original = lv::parseStateText (unknown.data(), unknown.size());
    ASSERT_NE (original, nullptr);

    LurrenVimboProcessor first;
    const auto wrapped = lv::wrapStateText (text.data(), text.size());
    first.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    // Without this stop, a refused tree would show up further down as a missing child, which says
    // less about the cause.
    ASSERT_EQ (first.slots[0].type.load(), 4) << "the tree was not restored";

    juce::MemoryBlock saved;
    first.getStateInformation (saved);
    const auto tree = lv::parseStateBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (tree, nullptr);
    ASSERT_NE (tree->getChildByName ("X"), nullptr);
    EXPECT_TRUE (tree->getChildByName ("X")->isEquivalentTo (original.get(), false));
    int plain = 0;
    // Counts the children that are still bare, so one that was lost or that gained an attribute or
    // child lowers the total.
    for (auto* c : tree->getChildWithTagNameIterator ("c"))
        plain += c->getNumAttributes() == 0 && c->getNumChildElements() == 0 ? 1 : 0;
    EXPECT_EQ (plain, 7000);

    // The next session restores what this one saved and saves it again, byte for byte.
    LurrenVimboProcessor next;
    next.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock savedAgain;
    next.getStateInformation (savedAgain);
    // Equal bytes mean that saving adds nothing from one session to the next, so an unknown part
    // of the tree does not grow towards the limits.
    EXPECT_TRUE (savedAgain == saved);
}
