#include "StateText.h"
#include <expat.h>
#include <climits>
#include <limits>
#include <cstring>
#include <string>
#include <string_view>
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

    // Counts what the tree will hold and refuses it once past the limit, before it is built.
    bool admit (int newItems)
    {
        items += newItems;
        if (items > kMaxStateItems)
            refuse();
        return ! refused;
    }

    // Children wait here until their parent closes: XmlElement appends by walking its list, so
    // they are prepended in reverse instead, which keeps a wide tree linear to build.
    void addChild (std::unique_ptr<juce::XmlElement> child)
    {
        open.back().children.push_back (std::move (child));
    }

    // JUCE's parser keeps a run of text only when it holds more than whitespace.
    void flushText()
    {
        if (! open.empty() && ! pending.empty())
        {
            const auto text = juce::String::fromUTF8 (pending.data(), (int) pending.size());
            if (text.containsNonWhitespaceChars() && admit (1))
                addChild (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (text)));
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

        int numAttributes = 0;
        while (attributes[2 * numAttributes] != nullptr)
            ++numAttributes;

        if (! b.admit (1 + numAttributes))
            return;

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        // Expat refuses repeated names, so each one is appended in the order written.
        for (auto** a = attributes; a[0] != nullptr; a += 2)
            element->setAttribute (juce::String::fromUTF8 (a[0]), juce::String::fromUTF8 (a[1]));

        auto* raw = element.get();
        if (b.open.empty())
            b.root = std::move (element);
        else
            b.addChild (std::move (element));

        b.open.push_back ({ raw, {} });
    }

    static void endElement (void* userData, const XML_Char*)
    {
        auto& b = of (userData);
        if (b.refused || b.open.empty())
            return;

        b.flushText();
        auto& closing = b.open.back();
        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());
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
        if (b.admit (1))
            b.addChild (std::unique_ptr<juce::XmlElement> (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (b.cdata.data(), (int) b.cdata.size()))));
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

    struct OpenElement
    {
        juce::XmlElement* element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    XML_Parser parser;
    bool refused = false;
    bool inCdata = false;
    int items = 0;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<OpenElement> open;
    std::string pending, cdata;
};

// Expat reports a start tag only once it has read all of it, and it spends far more per byte on
// attributes than on anything else, so a tag with too many is looked for first, in one pass over
// the bytes. In well-formed text every attribute has the one '=' outside quotes in its tag, so
// the count is exact for any text expat would accept.
bool hasTagWithTooManyAttributes (std::string_view text)
{
    constexpr auto npos = std::string_view::npos;
    size_t i = 0;

    const auto skipPast = [&] (std::string_view end, size_t from)
    {
        const auto at = text.find (end, from);
        i = at == npos ? text.size() : at + end.size();
    };

    while ((i = text.find ('<', i)) != npos)
    {
        const auto rest = text.substr (i);
        if (rest.substr (0, 4) == "<!--")
            skipPast ("-->", i + 4);
        else if (rest.substr (0, 9) == "<![CDATA[")
            skipPast ("]]>", i + 9);
        else if (rest.substr (0, 2) == "<?")
            skipPast ("?>", i + 2);
        else
        {
            int attributes = 0;
            for (++i; i < text.size() && text[i] != '>'; ++i)
            {
                if (text[i] == '"' || text[i] == '\'')
                {
                    if ((i = text.find (text[i], i + 1)) == npos)
                        return false; // an unclosed value: expat refuses the text
                }
                else if (text[i] == '=' && ++attributes > kMaxStateAttributes)
                {
                    return true;
                }
            }
        }
    }

    return false;
}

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

    if (hasTagWithTooManyAttributes ({ text, size }))
        return {};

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

namespace
{
// Counts into `items` and stops as soon as a limit is passed.
bool withinLimits (const juce::XmlElement& element, int depth, int& items)
{
    if (depth > kMaxStateNesting)
        return false;

    if (element.isTextElement())
        return ++items <= kMaxStateItems;

    const int numAttributes = element.getNumAttributes();
    items += 1 + numAttributes;
    if (numAttributes > kMaxStateAttributes || items > kMaxStateItems)
        return false;

    for (auto* child : element.getChildIterator())
        if (! withinLimits (*child, depth + 1, items))
            return false;

    return true;
}
} // namespace

bool withinStateLimits (const juce::XmlElement& xml)
{
    int items = 0;
    return withinLimits (xml, 1, items);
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
