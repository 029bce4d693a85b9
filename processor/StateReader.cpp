/*
 * Screens bytes and text from outside before the framework's XML parser sees them, then rebuilds a
 * parameter tree from the result. readXml checks the binary wrapper's header and declared length,
 * then hands the text to parseUntrusted, which preset files also use. parseUntrusted drops
 * trailing zeros and refuses oversized, non-UTF-8, zero-bearing, DOCTYPE- or ENTITY-bearing and
 * too deeply nested text before it parses. sanitise never copies the parsed XML: it walks the live
 * state's parameters and takes from the XML only one finite number per known id, read through
 * parseFinite.
 */
#include "processor/StateReader.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace StateReader
{

namespace
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;   // the framework's copyXmlToBinary header

    // Matches case-insensitively through the framework's String; it is only reached with text that
    // isStrictUtf8 has already accepted.
    bool containsIgnoringCase (const std::string& text, const char* what)
    {
        return juce::String (juce::CharPointer_UTF8 (text.c_str())).containsIgnoreCase (what);
    }

    // Counts element nesting as the parser will see it, skipping quoted attribute values, comments,
    // declarations and processing instructions.
    bool nestsDeeperThan (const std::string& text, int limit)
    {
        // A scan, not a parser: a '<' followed by a name opens a level, '</' closes one, and a tag
        // ending in '/>' undoes its own opening. For <a><b/></a> the depth goes to 1, then 2 and
        // back to 1, then 0, so the peak is 2.
        int depth = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != '<')
                continue;

            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next == '/')
            {
                --depth;
                continue;
            }
            // Comments, declarations and processing instructions are skipped whole, up to the next
            // '>'. With no '>' left, the scan ends and reports no excess depth.
            if (next == '!' || next == '?')
            {
                const auto end = text.find ('>', i);
                if (end == std::string::npos)
                    return false;
                i = end;
                continue;
            }

            if (++depth > limit)
                return true;

            // Quotes are tracked so that a '>' or '/' inside an attribute value neither ends the
            // tag nor makes it look self-closing.
            char quote = 0;
            for (++i; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    // '/>' closes the element this tag just opened, so <x/> leaves the depth as it
                    // was.
                    if (text[i - 1] == '/')
                        --depth;
                    break;
                }
            }
        }
        return false;
    }

    // Well-formed UTF-8, strictly: every lead byte followed by exactly its continuation bytes, no
    // overlong forms, surrogates or values past U+10FFFF. The framework's own check lets a lead byte
    // followed by another lead byte through, and its decoder then steps over the terminating zero.
    bool isStrictUtf8 (const std::string& text)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (text.data());
        const auto* end = p + text.size();
        while (p < end)
        {
            const unsigned char c = *p++;
            if (c < 0x80)
                continue;

            // The lead byte fixes the sequence length and the smallest code point that length may
            // encode. A stray continuation byte (0x80 to 0xBF), or any byte from 0xF8 up, falls to
            // the else.
            int extra = 0;
            juce::uint32 code = 0, minimum = 0;
            if ((c & 0xe0) == 0xc0)      { extra = 1; code = c & 0x1fu; minimum = 0x80; }
            else if ((c & 0xf0) == 0xe0) { extra = 2; code = c & 0x0fu; minimum = 0x800; }
            else if ((c & 0xf8) == 0xf0) { extra = 3; code = c & 0x07u; minimum = 0x10000; }
            else                         return false;

            // A sequence cut off by the end of the text is refused rather than read past.
            if (end - p < extra)
                return false;
            for (int i = 0; i < extra; ++i)
            {
                if ((p[i] & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (p[i] & 0x3fu);
            }
            p += extra;

            // For example, 0xC0 0x80 decodes to 0, below the two-byte minimum of 0x80, so it is an
            // overlong form. 0xED 0xA0 0x80 decodes to 0xD800, a surrogate.
            if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
        }
        return true;
    }
}

bool parseFinite (const juce::String& text, double& result)
{
    // The whole trimmed text must be consumed. "12abc" fails because end stops at 'a'. "1e999" and
    // "nan" pass strtod but fail isfinite.
    const auto s = text.trim().toStdString();
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod (s.c_str(), &end);
    if (end != s.c_str() + s.size() || ! std::isfinite (v))
        return false;
    result = v;
    return true;
}

std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes)
{
    // The text needs at least the 8 header bytes plus one byte: a 4-byte magic number, then a
    // 4-byte little-endian text length.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    // A blob shorter than its header says was cut off: what is left may still parse, but it is not
    // the state that was saved.
    const auto declared = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The declared length must be non-zero, within maxXmlBytes and no longer than the bytes after
    // the header; a 100-byte blob may declare at most 92. sizeInBytes is above 8 here, so the
    // subtraction cannot wrap.
    if (declared == 0 || declared > (juce::uint32) maxXmlBytes || (size_t) declared > (size_t) sizeInBytes - 8)
        return {};

    // A copy ends in a zero, so the framework's UTF-8 decoding can never read past the host's block.
    return parseUntrusted (std::string (bytes + 8, (size_t) declared));
}

std::unique_ptr<juce::XmlElement> parseUntrusted (std::string text)
{
    // Trailing zeros are dropped first so that a terminated blob passes; a zero left anywhere else
    // refuses the text.
    while (! text.empty() && text.back() == '\0')
        text.pop_back();

    if (text.size() > (size_t) maxXmlBytes || text.empty() || ! isStrictUtf8 (text) || text.find ('\0') != std::string::npos)
        return {};

    // The match is on the raw text in any letter case, so these words inside an attribute value or
    // a comment refuse the text as well.
    if (containsIgnoringCase (text, "<!DOCTYPE") || containsIgnoringCase (text, "<!ENTITY") || nestsDeeperThan (text, maxNesting))
        return {};

    // The text is at most maxXmlBytes, so the int cast of its length cannot overflow.
    return juce::parseXML (juce::String::fromUTF8 (text.c_str(), (int) text.size()));
}

juce::ValueTree sanitise (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");

    // Built from the live state, not from the XML: the children follow parameters.state, so
    // unknown ids and extra duplicates in the saved XML never get through.
    juce::ValueTree result (parameters.state.getType());
    for (const auto& current : parameters.state)
    {
        const auto id = current.getProperty (idKey).toString();
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        // The default as a real value; it stays unless the first matching child holds a finite
        // number.
        float value = parameter->convertFrom0to1 (parameter->getDefaultValue());
        for (auto* child : xml.getChildIterator())
        {
            if (! child->hasTagName (paramType.toString()) || child->getStringAttribute (idKey.toString()) != id)
                continue;

            double saved = 0.0;
            if (parseFinite (child->getStringAttribute (valueKey.toString()), saved))
                value = parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) juce::jlimit (-1.0e30, 1.0e30, saved)));
            // Only the first child with the id counts: if its value is unreadable, the default
            // stays even when a later duplicate is readable.
            break;
        }

        juce::ValueTree child (paramType);
        child.setProperty (idKey, id, nullptr);
        child.setProperty (valueKey, value, nullptr);
        result.appendChild (child, nullptr);
    }
    return result;
}

} // namespace StateReader
