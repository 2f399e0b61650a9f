#pragma once

// The one way outside text becomes an XML tree: a saved state from a host project, a preset
// file, the host tool's state files. The text goes to expat, a parser made for hostile input,
// and the tree is built from its events; JUCE's own parser never sees such text.

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>

namespace lv
{

// Deepest nesting accepted, counting the root as one. A state is three levels deep, and
// JUCE's tree code recurses per level.
inline constexpr int kMaxStateNesting = 100;

// Most attributes on one element, and most items (elements, text runs and attributes) in the
// whole tree. A saved state holds about 60 items and no element more than 5 attributes. JUCE's
// XML and tree classes search an element's attribute list on every set, and its pool of names
// stays sorted by inserting, so wider trees would cost the square of their width: they are
// refused while they are read, before anything is built.
inline constexpr int kMaxStateAttributes = 256;
inline constexpr int kMaxStateItems = 8192;

// Whether a tree keeps to the three limits above, checked without recursing past the nesting one.
bool withinStateLimits (const juce::XmlElement& xml);

// The tree of a UTF-8 XML text of `size` bytes (no terminator needed), or nothing when the
// text is refused: not well-formed, not UTF-8, nested too deep, too wide, or holding a document
// type declaration. Only the five predefined entities and character references are expanded; a
// byte order mark and an XML declaration are accepted. Comments and processing instructions
// are dropped; text runs and CDATA sections become text children as JUCE's parser makes them.
std::unique_ptr<juce::XmlElement> parseStateText (const char* text, size_t size);

// The tree inside JUCE's binary wrapper (the magic "VC2!", a 32-bit little-endian length, the
// text, a zero byte), read as JUCE reads it: at least 9 bytes, the magic, a length above 0 as
// a signed value, and the text of min(length, size - 8) bytes, which ends at a zero byte.
std::unique_ptr<juce::XmlElement> parseStateBinary (const void* data, int size);

// The text, byte for byte and unparsed, in that wrapper: what the host tool hands over for a
// preset file. Text too long for the length field gives an empty block.
juce::MemoryBlock wrapStateText (const void* text, size_t size);

} // namespace lv
