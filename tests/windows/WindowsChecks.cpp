// Checks of the 64-bit Windows module, run on Linux: the Windows lvhost under Wine against the
// Linux lvhost and module, and the module file read with MinGW's binutils.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Wraps a string in single quotes so the shell takes it as one literal word. A quote inside closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote (const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return q + "'";
}

// Reads in binary mode, since callers parse WAV data and compare saved states byte for byte. A
// file that cannot be opened gives an empty string, not an error, so callers check sizes or
// contents themselves.
std::string readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

fs::path workDir()
{
    // The static is initialised on the first call only, so the folder is created before anything
    // is written to it and later calls just return the path.
    static const fs::path dir = []
    {
        fs::path d = LV_CHECKS_WORK;
        fs::create_directories (d);
        return d;
    }();
    return dir;
}

struct Result
{
    // Stays -1 unless the command exits normally, so a test that expects 0 also fails when the
    // shell is ended by a signal.
    int exitCode = -1;
    std::string out, err;
};

// Runs a command in the work folder and captures what it prints.
Result run (const std::string& command)
{
    static int counter = 0;
    // The process id keeps test processes that share the work folder apart, and the counter keeps
    // the runs within one process apart.
    const auto stem = workDir() / ("run" + std::to_string (::getpid()) + "-" + std::to_string (++counter));
    const auto out = stem.string() + ".out", err = stem.string() + ".err";
    // The command goes in unquoted so that it can carry its own arguments; callers quote each path
    // in it. Because of the cd, plain file names in a command mean files in the work folder.
    const auto full = "cd " + quote (workDir().string()) + " && " + command + " >" + quote (out) + " 2>" + quote (err);

    Result r;
    const int status = std::system (full.c_str());
    r.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    r.out = readFile (out);
    r.err = readFile (err);
    fs::remove (out);
    fs::remove (err);
    return r;
}

// Both hosts take the same argument string, so a test can issue one command twice and compare the
// results. Only the host path is quoted here.
Result linuxHost (const std::string& args)   { return run (quote (LV_LINUX_HOST) + " " + args); }
Result windowsHost (const std::string& args) { return run ("wine " + quote (LV_WINDOWS_HOST) + " " + args); }

std::string linuxBundle()   { return quote (LV_LINUX_BUNDLE); }
std::string windowsBundle() { return quote (LV_WINDOWS_BUNDLE); }
fs::path windowsModule()    { return fs::path (LV_WINDOWS_BUNDLE) / "Contents/x86_64-win/LurrenVimbo.vst3"; }

// Drops a trailing carriage return from each line, so that "ok\r\n" from a Windows program equals
// "ok\n" from a Linux one. Empty lines are kept, while empty text gives no lines at all.
std::vector<std::string> lines (const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back (line);
    }
    return result;
}

// A saved state as preset text: every parameter, and the four slots of the line-up.
struct LineUp
{
    int types[4];
};

// Gives each slot different values, so that swapped slots or parameters would show. Slot 2, for
// example, gets amount 55 + 20 = 75.0, p0 0.5, p1 0.5 and p2 0.45. Only slot 1, counted from 0, is
// locked.
std::string stateXml (const LineUp& lineUp)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LurrenVimbo>\n"
        << "  <PARAM id=\"mix\" value=\"85.0\"/>\n  <PARAM id=\"bypass\" value=\"0.0\"/>\n";
    for (int i = 0; i < 4; ++i)
        xml << "  <PARAM id=\"amt" << i << "\" value=\"" << 55 + 10 * i << ".0\"/>\n"
            << "  <PARAM id=\"byp" << i << "\" value=\"0.0\"/>\n";
    xml << "  <SLOTS pull=\"2\" glock=\"0\">\n";
    for (int i = 0; i < 4; ++i)
        xml << "    <SLOT type=\"" << lineUp.types[i] << "\" p0=\"" << 0.2 + 0.15 * i << "\" p1=\""
            << 0.7 - 0.1 * i << "\" p2=\"" << 0.35 + 0.05 * i << "\" locked=\"" << (i == 1 ? 1 : 0) << "\"/>\n";
    xml << "  </SLOTS>\n</LurrenVimbo>\n";
    return xml.str();
}

fs::path writeState (const std::string& name, const LineUp& lineUp)
{
    const auto path = workDir() / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a host is started to read it.
    std::ofstream (path, std::ios::binary) << stateXml (lineUp);
    return path;
}

// Every type but Glitch (17) and Lo-Fi (18), whose units draw from generators seeded at random.
const LineUp renderLineUps[] = {
    { { 1, 2, 3, 4 } }, { { 5, 6, 7, 8 } }, { { 9, 10, 11, 12 } }, { { 13, 14, 15, 16 } }, { { 19, 0, 3, 0 } },
};

// The samples of a 32-bit float WAV as JUCE writes it, channels interleaved.
struct Wav
{
    int channels = 0;
    std::vector<float> samples;
};

// Walks the RIFF chunks and keeps the channel count and the samples. Anything that is not a WAV
// gives 0 channels, and a format other than 32 bits gives no samples, so the callers' checks on
// those two values catch both.
Wav readWav (const fs::path& path)
{
    const auto data = readFile (path);
    Wav wav;
    // The length test comes first because compare throws when its start position lies beyond the
    // end of the string.
    if (data.size() < 12 || data.compare (0, 4, "RIFF") != 0 || data.compare (8, 4, "WAVE") != 0)
        return wav;

    int bits = 0;
    // Chunks start after the 12-byte RIFF header, and each has an 8-byte head: a four-character
    // id, then the body size. The loop ends when no whole head is left.
    for (size_t pos = 12; pos + 8 <= data.size();)
    {
        uint32_t size = 0;
        std::memcpy (&size, data.data() + pos + 4, 4);
        const auto id = data.substr (pos, 4);
        const char* body = data.data() + pos + 8;

        if (id == "fmt ")
        {
            // The channel count sits at byte 2 of the format body and the bit depth at byte 14.
            // The data branch below needs that depth, so it takes samples only when the format
            // chunk came first.
            uint16_t channels = 0, bitsPerSample = 0;
            std::memcpy (&channels, body + 2, 2);
            std::memcpy (&bitsPerSample, body + 14, 2);
            wav.channels = channels;
            bits = bitsPerSample;
        }
        else if (id == "data" && bits == 32 && pos + 8 + size <= data.size())
        {
            wav.samples.resize (size / 4);
            std::memcpy (wav.samples.data(), body, wav.samples.size() * 4);
        }
        // Chunk bodies are padded to an even length that the size field does not count: a body of
        // 5 bytes moves the position by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return wav;
}

// Linux class ids read in reading order; Windows stores the first three fields of a COM GUID
// little-endian.
std::string comByteOrder (const std::string& hex)
{
    // A class id is 32 hex digits; text of another length is returned unchanged and then simply
    // fails the caller's comparison.
    if (hex.size() != 32)
        return hex;
    auto byte = [&hex] (int i) { return hex.substr ((size_t) i * 2, 2); };
    std::string out;
    // Reverses the 4-byte field and the two 2-byte fields: 0011223344556677 becomes
    // 3322110055447766. The last eight bytes, from character 16 on, keep their order.
    for (int i : { 3, 2, 1, 0, 5, 4, 7, 6 })
        out += byte (i);
    return out + hex.substr (16);
}

} // namespace

//==============================================================================
TEST (WindowsModule, InfoShowsTheSameIdentityAsLinux)
{
    const auto win = windowsHost ("info " + windowsBundle());
    const auto lin = linuxHost ("info " + linuxBundle());
    ASSERT_EQ (win.exitCode, 0) << win.err;
    ASSERT_EQ (lin.exitCode, 0) << lin.err;

    const auto winLines = lines (win.out), linLines = lines (lin.out);
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ (winLines.size(), linLines.size()) << win.out;

    int classIds = 0;
    for (size_t i = 0; i < winLines.size(); ++i)
    {
        const auto& w = winLines[i];
        const auto& l = linLines[i];
        const auto key = l.substr (0, l.find (": "));

        // The length test keeps size() - 4 from wrapping round on a short key. Class ids are the
        // one kind of line that may differ between the platforms, and only by byte order.
        if (key.size() > 4 && key.compare (key.size() - 4, 4, ".cid") == 0)
        {
            ++classIds;
            const auto winId = w.substr (w.find (": ") + 2), linId = l.substr (l.find (": ") + 2);
            EXPECT_EQ (winId, comByteOrder (linId)) << key;
            // "Bren" then "Lrvb" in the last eight bytes, on both.
            EXPECT_EQ (winId.substr (16), "4272656E4C727662") << key;
            EXPECT_EQ (linId.substr (16), "4272656E4C727662") << key;
        }
        else
        {
            EXPECT_EQ (w, l);
        }
    }
    // Without this count the class id checks would pass unnoticed if no line had matched the key.
    EXPECT_EQ (classIds, 2);

    // Equal output could still be equally wrong, so these lines are pinned to fixed text. Looking
    // in the Windows output is enough, since the loop has compared these lines with the Linux
    // ones.
    for (const char* expected : { "factory.vendor: Brenwick", "factory.flags: 16", "factory.classes: 2",
                                  "class[0].category: Audio Module Class", "class[1].category: Component Controller Class",
                                  "class[0].name: LurrenVimbo", "class[1].subCategories: Fx", "factory.zeroFilled: 1",
                                  "parameters: 11" })
        EXPECT_NE (std::find (winLines.begin(), winLines.end(), expected), winLines.end()) << expected;
}

// Renders each line-up from one state file on both platforms and compares the results sample by
// sample. The limit of 1e-5 is absolute, on samples as stored in the float files.
TEST (WindowsModule, RendersMatchLinuxWithin1e5)
{
    float largest = 0.0f;

    for (size_t n = 0; n < std::size (renderLineUps); ++n)
    {
        const auto& lineUp = renderLineUps[n];
        SCOPED_TRACE ("line-up " + std::to_string (lineUp.types[0]) + "," + std::to_string (lineUp.types[1]) + ","
                      + std::to_string (lineUp.types[2]) + "," + std::to_string (lineUp.types[3]));
        // Only the file name is passed on, because both hosts run inside the work folder; this
        // also spares the Windows host a Linux path.
        const auto state = writeState ("render-" + std::to_string (n) + ".lurren", lineUp).filename().string();
        const auto winOut = "render-" + std::to_string (n) + "-win.wav", linOut = "render-" + std::to_string (n) + "-linux.wav";

        const auto win = windowsHost ("render " + windowsBundle() + " --state " + state + " --out " + winOut);
        const auto lin = linuxHost ("render " + linuxBundle() + " --state " + state + " --out " + linOut);
        ASSERT_EQ (win.exitCode, 0) << win.err;
        ASSERT_EQ (lin.exitCode, 0) << lin.err;
        // The same line-up report, word for word.
        EXPECT_EQ (lines (win.out).front(), lines (lin.out).front());

        const auto a = readWav (workDir() / winOut), b = readWav (workDir() / linOut);
        ASSERT_EQ (a.channels, 2);
        ASSERT_EQ (b.channels, 2);
        ASSERT_EQ (a.samples.size(), b.samples.size());
        // Samples of both channels are counted together, so this asks for more than 50000 frames
        // and rules out two equally empty files.
        ASSERT_GT (a.samples.size(), 100000u);

        float diff = 0.0f;
        double energy = 0.0;
        for (size_t i = 0; i < a.samples.size(); ++i)
        {
            diff = std::max (diff, std::abs (a.samples[i] - b.samples[i]));
            // Only the Linux render's level is measured. With the difference held to 1e-5, a level
            // above 0.01 means that the Windows render is not silent either.
            energy += (double) b.samples[i] * b.samples[i];
        }
        EXPECT_LE (diff, 1.0e-5f);
        EXPECT_GT (std::sqrt (energy / (double) b.samples.size()), 0.01) << "a silent render proves nothing";
        largest = std::max (largest, diff);
    }

    // scripts/run-windows.sh prints the figure.
    std::ofstream (workDir() / "largest-render-difference.txt") << largest << "\n";
}

// Passes a state along a chain in which each save is the next load: Linux to Windows to Linux to
// Windows, besides one Windows save straight from the original. Every save must equal the first
// Linux one, so a loss in either direction shows.
TEST (WindowsModule, StateMovesBetweenWindowsAndLinuxByteForByte)
{
    const auto state = writeState ("roundtrip.lurren", { { 12, 3, 0, 19 } }).filename().string();

    // The host's binary form and the preset text form.
    for (const std::string ext : { ".bin", ".lurren" })
    {
        SCOPED_TRACE (ext);
        // Every run writes the same roundtrip.wav over the last one; only the saved states are
        // compared.
        const auto renderArgs = [] (const std::string& bundle, const std::string& in, const std::string& out)
        { return "render " + bundle + " --state " + in + " --save-state " + out + " --out roundtrip.wav"; };

        ASSERT_EQ (linuxHost (renderArgs (linuxBundle(), state, "linux" + ext)).exitCode, 0);
        ASSERT_EQ (windowsHost (renderArgs (windowsBundle(), state, "win" + ext)).exitCode, 0);
        ASSERT_EQ (linuxHost (renderArgs (linuxBundle(), "win" + ext, "win-linux" + ext)).exitCode, 0);
        ASSERT_EQ (windowsHost (renderArgs (windowsBundle(), "win-linux" + ext, "win-linux-win" + ext)).exitCode, 0);

        const auto reference = readFile (workDir() / ("linux" + ext));
        // A missing file reads as empty, and empty files would all be equal, so the reference must
        // have real content. Type 19 stands in the last slot, which shows that the line-up was
        // carried through to its end.
        ASSERT_GT (reference.size(), 500u);
        EXPECT_NE (reference.find ("type=\"19\""), std::string::npos);
        for (const auto* name : { "win", "win-linux", "win-linux-win" })
            EXPECT_TRUE (readFile (workDir() / (name + ext)) == reference) << name << ext << " differs from linux" << ext;
    }
}

TEST (WindowsModule, ExportsTheVst3EntryPointsAndImportsSystemDllsOnly)
{
    const auto dump = run ("x86_64-w64-mingw32-objdump -p " + quote (windowsModule().string()));
    ASSERT_EQ (dump.exitCode, 0) << dump.err;

    EXPECT_NE (dump.out.find ("file format pei-x86-64"), std::string::npos);
    // This is the module name recorded in the export table, which has to agree with the file name
    // in the bundle.
    EXPECT_TRUE (std::regex_search (dump.out, std::regex ("\\nName[ \\t]+[0-9a-f]+ LurrenVimbo\\.vst3\\n")));

    std::set<std::string> exports, imports;
    std::smatch m;
    // Each pattern must match a whole line. "[   0] InitDll" gives InitDll, while a table line
    // with more words after the bracket is passed over.
    const std::regex exportLine ("^\\s*\\[\\s*\\d+\\] (\\S+)$"), importLine ("^\\s*DLL Name: (\\S+)$");
    for (const auto& line : lines (dump.out))
    {
        if (std::regex_match (line, m, exportLine))
            exports.insert (m[1]);
        else if (std::regex_match (line, m, importLine))
        {
            auto name = m[1].str();
            // The parameter is unsigned char because tolower is undefined for negative values
            // other than EOF. KERNEL32.dll and kernel32.dll become one entry in the set.
            std::transform (name.begin(), name.end(), name.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
            imports.insert (name);
        }
    }
    // Comparing whole sets fails on an extra export as well as on a missing one.
    EXPECT_EQ (exports, (std::set<std::string> { "ExitDll", "GetPluginFactory", "InitDll" }));

    // DLLs that every Windows installation carries (names compared in lower case); nothing from
    // the MinGW runtime or zlib.
    const std::set<std::string> system { "advapi32.dll", "comctl32.dll", "comdlg32.dll", "d2d1.dll", "d3d11.dll",
                                         "dwmapi.dll", "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll",
                                         "iphlpapi.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
                                         "rpcrt4.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "version.dll",
                                         "wininet.dll", "winmm.dll", "ws2_32.dll", "wsock32.dll" };
    // If no import line had been recognised, the loop below would have nothing to check and would
    // pass.
    EXPECT_FALSE (imports.empty());
    for (const auto& dll : imports)
        EXPECT_TRUE (system.count (dll) > 0) << dll << " is not a system DLL";

    const auto sections = run ("x86_64-w64-mingw32-objdump -h " + quote (windowsModule().string()));
    EXPECT_EQ (sections.out.find (".debug"), std::string::npos) << "the release module is not stripped";
}

TEST (WindowsModule, CarriesTheVersionResource)
{
    // windres turns the compiled resource back into script text, so the checks below are plain
    // searches in that text.
    const auto rc = run ("x86_64-w64-mingw32-windres -i " + quote (windowsModule().string()) + " -O rc");
    ASSERT_EQ (rc.exitCode, 0) << rc.err;

    // windres leaves out fields that are zero, so no FILEFLAGS line means no flags are set.
    const auto text = rc.out;
    // The line ends in these strings make sure that nothing follows the value. The block name
    // 040904E4 is the Translation pair in hex: language 0x0409 and code page 1252, which is
    // 0x04E4.
    for (const char* expected : { "VERSIONINFO", " FILEVERSION 1, 0, 0, 0\n", " PRODUCTVERSION 1, 0, 0, 0\n",
                                  "BLOCK \"040904E4\"", "VALUE \"Translation\", 0x409, 1252",
                                  "VALUE \"CompanyName\", \"Brenwick\"\n", "VALUE \"FileDescription\", \"LurrenVimbo\"\n",
                                  "VALUE \"FileVersion\", \"1.0.0\"\n", "VALUE \"ProductName\", \"LurrenVimbo\"\n",
                                  "VALUE \"ProductVersion\", \"1.0.0\"\n" })
        EXPECT_NE (text.find (expected), std::string::npos) << expected << "\n" << text;

    // The space after the word matters: without it the search would also find FILEFLAGSMASK.
    EXPECT_EQ (text.find (" FILEFLAGS "), std::string::npos) << text;
    // Only a string table's block is named with eight hex digits, so names such as StringFileInfo
    // are not counted.
    const std::regex stringTable ("BLOCK \"[0-9A-Fa-f]{8}\"");
    EXPECT_EQ (std::distance (std::sregex_iterator (text.begin(), text.end(), stringTable), std::sregex_iterator()), 1)
        << "one string table";
}

TEST (WindowsModule, WindowsHostTakesNonAsciiFileNames)
{
    // Windows gives programs their arguments in the ANSI code page; these names do not fit in it.
    const std::string state = "Zustand \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac.lurren", out = "Ausgabe \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac.wav";
    // Overwriting lets the test run again in the same work folder, where copy_file would otherwise
    // throw because the target exists.
    fs::copy_file (writeState ("plain.lurren", { { 5, 0, 0, 0 } }), workDir() / state, fs::copy_options::overwrite_existing);
    // Removes the output of an earlier run, so the samples read at the end can only come from this
    // one. A file that is not there is no error.
    fs::remove (workDir() / out);

    const auto win = windowsHost ("render " + windowsBundle() + " --state " + quote (state) + " --out " + quote (out));
    ASSERT_EQ (win.exitCode, 0) << win.err;
    // Type 5 was written to the first slot, so this line shows that the state was really read from
    // the file with the non-ASCII name.
    EXPECT_NE (win.out.find ("slot 1: Room Reverb"), std::string::npos) << win.out;
    EXPECT_GT (readWav (workDir() / out).samples.size(), 100000u);
}
