#include "StateText.h"
#include <expat.h>
#include <climits>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

namespace lv
{
namespace
{
// Builds the tree from expat's events. After a refusal expat may still deliver an event or
// two, so every handler checks the flag first.
struct TreeBuilder
{
    explicit TreeBuilder (XML_Parser p) : parser (p) {}

    void refuse()
    {
        if (! refused)
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }
    }

    // JUCE's parser keeps a run of text only when it holds more than whitespace.
    void flushText()
    {
        if (! open.empty() && ! pending.empty())
        {
            const auto text = juce::String::fromUTF8 (pending.data(), (int) pending.size());
            if (text.containsNonWhitespaceChars())
                open.back()->addChildElement (juce::XmlElement::createTextElement (text));
        }
        pending.clear();
    }

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    static void startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& b = of (userData);
        if (b.refused)
            return;

        if ((int) b.open.size() >= kMaxStateNesting)
            return b.refuse();

        b.flushText();
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        // Expat refuses repeated names, so each one is appended in the order written.
        for (auto** a = attributes; a[0] != nullptr; a += 2)
            element->setAttribute (juce::String::fromUTF8 (a[0]), juce::String::fromUTF8 (a[1]));

        auto* raw = element.get();
        if (b.open.empty())
            b.root = std::move (element);
        else
            b.open.back()->addChildElement (element.release());

        b.open.push_back (raw);
    }

    static void endElement (void* userData, const XML_Char*)
    {
        auto& b = of (userData);
        if (b.refused || b.open.empty())
            return;

        b.flushText();
        b.open.pop_back();
    }

    // Comments and processing instructions report nothing, so the text around them joins up.
    static void characters (void* userData, const XML_Char* text, int length)
    {
        auto& b = of (userData);
        if (! b.refused)
            (b.inCdata ? b.cdata : b.pending).append (text, (size_t) length);
    }

    // A CDATA section is a text child of its own, kept whatever it holds, as JUCE keeps it.
    static void startCdata (void* userData)
    {
        auto& b = of (userData);
        if (b.refused)
            return;

        b.flushText();
        b.inCdata = true;
        b.cdata.clear();
    }

    static void endCdata (void* userData)
    {
        auto& b = of (userData);
        if (b.refused || b.open.empty())
            return;

        b.inCdata = false;
        b.open.back()->addChildElement (
            juce::XmlElement::createTextElement (juce::String::fromUTF8 (b.cdata.data(), (int) b.cdata.size())));
    }

    // No state or preset has a document type declaration; refusing it leaves no entity but the
    // predefined ones, no external file to read and no amplification.
    static void startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static void entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    static void skippedEntity (void* userData, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static int externalEntity (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        return XML_STATUS_ERROR;
    }

    XML_Parser parser;
    bool refused = false;
    bool inCdata = false;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open;
    std::string pending, cdata;
};

struct ParserDeleter
{
    void operator() (XML_Parser p) const { XML_ParserFree (p); }
};
} // namespace

std::unique_ptr<juce::XmlElement> parseStateText (const char* text, size_t size)
{
    if (text == nullptr || size == 0 || size > (size_t) INT_MAX)
        return {};

    // These bytes never occur in UTF-8. Refused here, expat cannot take the text for UTF-16 by a
    // byte order mark or by zero bytes, whatever encoding it was told.
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = (unsigned char) text[i];
        if (c == 0x00 || c == 0xfe || c == 0xff)
            return {};
    }

    // Told UTF-8, expat ignores the encoding the declaration names, as JUCE's parser does.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), TreeBuilder::startElement, TreeBuilder::endElement);
    XML_SetCharacterDataHandler (parser.get(), TreeBuilder::characters);
    XML_SetCdataSectionHandler (parser.get(), TreeBuilder::startCdata, TreeBuilder::endCdata);
    XML_SetStartDoctypeDeclHandler (parser.get(), TreeBuilder::startDoctype);
    XML_SetEntityDeclHandler (parser.get(), TreeBuilder::entityDeclaration);
    XML_SetSkippedEntityHandler (parser.get(), TreeBuilder::skippedEntity);
    XML_SetExternalEntityRefHandler (parser.get(), TreeBuilder::externalEntity);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    if (XML_Parse (parser.get(), text, (int) size, XML_TRUE) != XML_STATUS_OK || builder.refused || builder.root == nullptr)
        return {};

    return std::move (builder.root);
}

std::unique_ptr<juce::XmlElement> parseStateBinary (const void* data, int size)
{
    if (data == nullptr || size < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    // JUCE reads the text as a string, which ends at a zero byte: the wrapper's closing one when
    // the length field reaches past the data.
    const auto* text = bytes + 8;
    const auto available = (size_t) juce::jmin (length, size - 8);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    return parseStateText (text, zero != nullptr ? (size_t) (zero - text) : available);
}

juce::MemoryBlock wrapStateText (const void* text, size_t size)
{
    juce::MemoryBlock block;
    if (size > (size_t) std::numeric_limits<juce::int32>::max() - 9)
        return block;

    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) size); // little-endian
    out.write (text, size);
    out.writeByte (0);
    out.flush();
    return block;
}

} // namespace lv
