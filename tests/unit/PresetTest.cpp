/*
 * Drives the preset menu's steps directly, without opening a dialog: the menu choice, saving a
 * chosen file and loading one. The fixture owns a processor and its editor, and the functions
 * under test reach both through an editor pointer. Most checks compare the processor's whole state
 * as XML text: a test sets a known state, saves it, scrambles the fields, loads the file and
 * expects the first text back. For files that must be refused, the text from before the load has
 * to survive unchanged.
 */
#include "EditorTestSupport.h"
#include "PresetMenu.h"
#include "ScopedDocuments.h"
#include <gtest/gtest.h>
#include <optional>

#if JUCE_WINDOWS
 #include <initguid.h>
 #include <knownfolders.h>
 #include <shlobj.h>
#endif

namespace
{
// Every test runs with the user's Documents in a temporary folder, so the preset folder lands
// there and never in the real one.
class PresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // juce::TemporaryFile only picks an unused name, so the folder has to be made before
        // Documents is redirected into it.
        ASSERT_TRUE (home.createDirectory());
        documents.emplace (home);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so if the
        // redirection does not take hold, no test writes presets to the real folder.
        ASSERT_TRUE (lvpresets::presetFolder().isAChildOf (home));
    }

    // Undone in reverse: the editor goes while its processor still exists, and the redirection
    // ends before the folder it points to is deleted. The reset is harmless when a test has
    // already dropped the editor.
    void TearDown() override
    {
        editor.reset();
        documents.reset();
        home.deleteRecursively();
    }

    // Once the editor is destroyed, pointers handed out here are treated as empty by the preset
    // functions, which is how a late dialog callback is made harmless.
    lvpresets::EditorPointer safe() { return editor.get(); }
    juce::File file (const juce::String& name) const { return home.getChildFile (name); }
    juce::String state() { return proc.createStateXml()->toString(); }

    // A state unlike the one the constructor's pull left: every saved field is set.
    void setKnownState()
    {
        // Includes 0, the type of an empty slot, so a round trip has to preserve emptiness as well
        // as filled slots.
        const int types[4] = { 12, 3, 0, 19 };
        for (int i = 0; i < 4; ++i)
        {
            proc.slots[(size_t) i].store (types[i], { 0.1f * (float) (i + 1), 0.25f, 2.5f });
            proc.slots[(size_t) i].locked.store (i == 0 || i == 3);
            proc.setParam ("amt" + juce::String (i), 40.0f + 10.0f * (float) i);
            proc.setParam ("byp" + juce::String (i), i == 1 ? 1.0f : 0.0f);
        }
        proc.setParam ("mix", 37.5f);
        proc.setParam ("bypass", 1.0f);
        proc.lastPullRarity.store (2);
        proc.globalLock.store (true);
    }

    // Something else in every field that setKnownState sets.
    void scramble()
    {
        for (int i = 0; i < 4; ++i)
        {
            proc.slots[(size_t) i].store (5 + i, { 0.9f, 0.9f, 0.9f });
            proc.slots[(size_t) i].locked.store (i == 1);
            proc.setParam ("amt" + juce::String (i), 99.0f);
            // The inverse of the known bypass flags: slot 1 goes from on to off, the other three
            // from off to on.
            proc.setParam ("byp" + juce::String (i), i == 1 ? 0.0f : 1.0f);
        }
        proc.setParam ("mix", 80.0f);
        proc.setParam ("bypass", 0.0f);
        proc.lastPullRarity.store (1);
        proc.globalLock.store (false);
    }

    // Declaration order matters from here on: home is initialised from tempHome, and the editor is
    // built on proc, so proc has to come first and be destroyed last.
    juce::TemporaryFile tempHome;
    juce::File home { tempHome.getFile() };
    std::optional<lvtest::ScopedDocuments> documents;
    LurrenVimboProcessor proc;
    std::unique_ptr<LurrenVimboEditor> editor = std::make_unique<LurrenVimboEditor> (proc);
};

// Records what the menu would have launched instead of opening a dialog.
struct LaunchRecord
{
    // The returned function captures this, so the record must outlive each use of it. The chooser
    // is kept as a plain pointer and stays owned by the editor.
    lvpresets::Launch launcher()
    {
        return [this] (juce::FileChooser& c, int f, std::function<void (const juce::FileChooser&)> cb)
        {
            chooser = &c;
            flags = f;
            callback = std::move (cb);
        };
    }

    juce::FileChooser* chooser = nullptr;
    // No launch has happened while this is still -1.
    int flags = -1;
    std::function<void (const juce::FileChooser&)> callback;
};
} // namespace

TEST_F (PresetTest, MenuOffersSaveAndLoad)
{
    // The menu text ends in the single ellipsis character, not in three full stops.
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const struct { int id; juce::String text; } expected[] = { { 1, "Save Preset" + ellipsis }, { 2, "Load Preset" + ellipsis } };

    auto menu = lvpresets::makeMenu();
    int n = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++n)
    {
        // Stops before expected is indexed past its end if the menu has grown; the count after the
        // loop catches a menu that has shrunk.
        ASSERT_LT (n, 2);
        const auto& item = it.getItem();
        EXPECT_EQ (item.itemID, expected[n].id);
        EXPECT_EQ (item.text, expected[n].text);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }
    EXPECT_EQ (n, 2);
}

TEST_F (PresetTest, EitherChoiceMakesTheFolderAndLaunchesItsDialog)
{
    const auto folder = home.getChildFile ("Documents/LurrenVimbo Presets");
    EXPECT_EQ (lvpresets::presetFolder(), folder);

    // Result 0, a menu closed without a choice, must launch nothing, so the recorded flags keep
    // their initial -1.
    const struct { int result; int flags; } cases[] = { { 0, -1 }, { 1, 134 }, { 2, 5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        // Removes the folder left by the previous round, so each result has to create it by
        // itself.
        folder.deleteRecursively();
        LaunchRecord launched;
        lvpresets::menuChosen (safe(), c.result, launched.launcher());

        EXPECT_EQ (launched.flags, c.flags);
        EXPECT_EQ (folder.isDirectory(), c.result != 0);
        if (c.result == 0)
            continue;

        ASSERT_NE (editor->chooser, nullptr);
        EXPECT_EQ (launched.chooser, editor->chooser.get());

        // A cancelled dialog gives no file: nothing is written, nothing is loaded.
        const auto before = state();
        // This chooser was never shown and so has no result, which is what the callback also sees
        // after a cancel.
        launched.callback (*launched.chooser);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (state(), before);
    }
}

TEST_F (PresetTest, SavedFilesAlwaysEndInLurren)
{
    const struct { const char* chosen; const char* written; } cases[] = {
        { "mine", "mine.lurren" }, { "song.xml", "song.lurren" }, { "take.lurren", "take.lurren" },
    };

    for (const auto& c : cases)
    {
        lvpresets::saveChosen (safe(), file (c.chosen));
        EXPECT_TRUE (file (c.written).existsAsFile()) << c.chosen;
        // The chosen name may exist only where it already had the right extension: "take.lurren"
        // does, while "song.xml" must not appear beside song.lurren.
        EXPECT_EQ (file (c.chosen).existsAsFile(), juce::String (c.chosen) == c.written) << c.chosen;
    }

    // The dialog confirmed only "song.xml": the existing song.lurren is kept and the preset
    // goes beside it.
    ASSERT_TRUE (file ("song.lurren").replaceWithText ("keep"));
    lvpresets::saveChosen (safe(), file ("song.xml"));
    EXPECT_EQ (file ("song.lurren").loadFileAsString(), "keep");
    EXPECT_EQ (file ("song(2).lurren").loadFileAsString(), state());

    // Choosing the existing file itself replaces it.
    lvpresets::saveChosen (safe(), file ("song.lurren"));
    EXPECT_EQ (file ("song.lurren").loadFileAsString(), state());
}

TEST_F (PresetTest, SavedFileIsJuceXmlTextAndRestoresEverything)
{
    setKnownState();
    const auto saved = state();
    const auto f = file ("full.lurren");
    lvpresets::saveChosen (safe(), f);

    // JUCE's default text form: declaration, wrapped lines, CR LF.
    const auto text = f.loadFileAsString();
    EXPECT_EQ (text, saved);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<LurrenVimbo>")) << text.substring (0, 60);
    // With the CR LF pairs removed, a remaining CR or LF would be a lone one, so -1 proves the
    // line ends are uniform.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    EXPECT_GT (text.indexOf ("\r\n<LurrenVimbo>\r\n  <PARAM"), 0);

    scramble();
    // Set behind the processor's back, so the check at the end passes only if loading refreshes
    // the editor's own copy of the mix.
    editor->mixNorm = 0.9f;
    // If scrambling had changed nothing, the comparison after loading would prove nothing.
    ASSERT_NE (state(), saved);

    lvpresets::loadChosen (safe(), f);
    EXPECT_EQ (state(), saved);

    const int types[4] = { 12, 3, 0, 19 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (proc.slots[(size_t) i].type.load(), types[i]);
        EXPECT_FLOAT_EQ (proc.slots[(size_t) i].p0.load(), 0.1f * (float) (i + 1));
        EXPECT_FLOAT_EQ (proc.slots[(size_t) i].p2.load(), 2.5f);
        EXPECT_EQ (proc.slots[(size_t) i].locked.load(), i == 0 || i == 3);
        // Compared with a tolerance because the plain value passes through the parameter's
        // normalised 0 to 1 form, which can round it.
        EXPECT_NEAR (proc.amtValues[(size_t) i]->load(), 40.0f + 10.0f * (float) i, 1e-4f);
        EXPECT_EQ (proc.bypValues[(size_t) i]->load(), i == 1 ? 1.0f : 0.0f);
    }
    EXPECT_NEAR (proc.mixValue->load(), 37.5f, 1e-4f);
    EXPECT_EQ (proc.bypassValue->load(), 1.0f);
    EXPECT_EQ (proc.lastPullRarity.load(), 2);
    EXPECT_TRUE (proc.globalLock.load());
    // The saved 37.5 on a range of 0 to 100 is 0.375 normalised, in place of the 0.9 set above.
    EXPECT_FLOAT_EQ (editor->mixNorm, proc.apvts.getParameter ("mix")->getValue());
}

TEST_F (PresetTest, FilesThatAreNotPresetsChangeNothing)
{
    setKnownState();
    lvpresets::saveChosen (safe(), file ("good.lurren"));
    const auto good = file ("good.lurren").loadFileAsString();
    // The root element without its declaration, reused below behind a DTD and again in the plain
    // file.
    const auto body = good.fromFirstOccurrenceOf ("?>", false, false);

    ASSERT_TRUE (file ("other.lurren").replaceWithText ("<?xml version=\"1.0\"?>\n<OtherPlugin><SLOTS pull=\"3\"/></OtherPlugin>\n"));
    ASSERT_TRUE (file ("broken.lurren").replaceWithText (good.substring (0, good.length() / 2)));
    ASSERT_TRUE (file ("empty.lurren").create());
    ASSERT_TRUE (file ("folder.lurren").createDirectory());
    // A DTD could make the parser read other files; a preset never has one.
    ASSERT_TRUE (file ("dtd.lurren").replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE LurrenVimbo SYSTEM \"good.lurren\">" + body));
    // Trailing spaces after the root are legal XML, so this text differs from the good preset only
    // in being longer than the size limit.
    ASSERT_TRUE (file ("huge.lurren").replaceWithText (good + juce::String::repeatedString (" ", (int) lvpresets::kMaxPresetBytes)));
    // Not well-formed, not UTF-8, or nested past the limit.
    ASSERT_TRUE (file ("pi.lurren").replaceWithText ("<LurrenVimbo><?" "?>c</LurrenVimbo>"));
    // An array and not a string literal, so that no terminating zero is written. The last byte
    // opens a two-byte UTF-8 sequence whose second byte never comes.
    const char notUtf8[] = { '<', 'L', 'u', 'r', 'r', 'e', 'n', 'V', 'i', 'm', 'b', 'o', ' ', 'a', '=', '"', (char) 0xc3 };
    ASSERT_TRUE (file ("utf8.lurren").replaceWithData (notUtf8, sizeof (notUtf8)));
    ASSERT_TRUE (file ("deep.lurren").replaceWithText ("<LurrenVimbo>" + juce::String::repeatedString ("<a>", 50000)));

    // Without this, a refused file that still loaded some of the good values would leave the state
    // equal and go unnoticed.
    scramble();
    const auto before = state();

    for (const auto* name : { "other.lurren", "broken.lurren", "empty.lurren", "folder.lurren", "missing.lurren",
                              "dtd.lurren", "huge.lurren", "pi.lurren", "utf8.lurren", "deep.lurren" })
    {
        lvpresets::loadChosen (safe(), file (name));
        EXPECT_EQ (state(), before) << name;
    }

    // The same text as a plain preset loads.
    ASSERT_TRUE (file ("plain.lurren").replaceWithText ("<?xml version=\"1.0\"?>" + body));
    // The counterpart to the refusals: the same body is accepted without the DTD, so the DTD is
    // what made the difference.
    lvpresets::loadChosen (safe(), file ("plain.lurren"));
    EXPECT_NE (state(), before);
}

TEST_F (PresetTest, CallbacksAfterTheEditorIsGoneDoNothing)
{
    // Written while the editor lives, so that the later load gets a valid preset and can fail to
    // act only because the editor is gone.
    lvpresets::saveChosen (safe(), file ("earlier.lurren"));
    const auto pointer = safe();
    LaunchRecord launched;
    editor.reset();

    lvpresets::saveChosen (pointer, file ("late.lurren"));
    EXPECT_FALSE (file ("late.lurren").exists());

    scramble();
    const auto before = state();
    lvpresets::loadChosen (pointer, file ("earlier.lurren"));
    EXPECT_EQ (state(), before);

    lvpresets::menuChosen (pointer, 1, launched.launcher());
    EXPECT_EQ (launched.flags, -1);
    EXPECT_FALSE (lvpresets::presetFolder().exists());
}

TEST_F (PresetTest, NonAsciiFolderAndFileNamesSaveAndLoad)
{
    // Windows file APIs take UTF-16 and Linux ones UTF-8: both must keep these names intact.
    const auto otherHome = home.getChildFile (juce::CharPointer_UTF8 ("H\xc3\xb6me \xe6\x97\xa5\xe6\x9c\xac \xd1\x82\xd0\xb5\xd1\x81\xd1\x82"));
    // The literal is split before "fung" because f is a hex digit and would otherwise be taken
    // into the \xbc escape.
    const juce::String name (juce::CharPointer_UTF8 ("Pr\xc3\xbc""fung \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac.lurren"));
    ASSERT_TRUE (otherHome.createDirectory());
    // Nested inside the fixture's redirection; it is a local, so it ends before TearDown removes
    // the outer one.
    lvtest::ScopedDocuments inner (otherHome);

    const auto folder = otherHome.getChildFile ("Documents/LurrenVimbo Presets");
    EXPECT_EQ (lvpresets::presetFolder(), folder);
    LaunchRecord launched;
    lvpresets::menuChosen (safe(), lvpresets::kSaveItem, launched.launcher());
    EXPECT_TRUE (folder.isDirectory());

    setKnownState();
    const auto saved = state();
    lvpresets::saveChosen (safe(), folder.getChildFile (name));

    // Takes the name back from the disk instead of reusing the variable, so a name altered on the
    // way to the file system is seen.
    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), name);

    scramble();
    lvpresets::loadChosen (safe(), files[0]);
    EXPECT_EQ (state(), saved);
}

#if JUCE_WINDOWS
TEST_F (PresetTest, PresetFolderIsInTheWindowsDocumentsFolder)
{
    // The known-folder API, which Windows programs use today, names the same Documents folder
    // as the shell folder that JUCE reads.
    PWSTR path = nullptr;
    ASSERT_EQ (SHGetKnownFolderPath (FOLDERID_Documents, 0, nullptr, &path), S_OK);
    // Copies the text before the shell's buffer is freed on the next line; the caller owns that
    // buffer.
    const juce::File knownDocuments { juce::String (path) };
    CoTaskMemFree (path);

    EXPECT_EQ (knownDocuments, home.getChildFile ("Documents"));
    EXPECT_EQ (lvpresets::presetFolder(), knownDocuments.getChildFile ("LurrenVimbo Presets"));
}
#endif
