#include "plugin/state/TreeText.h"

#include <array>
#include <string_view>

namespace TreeText
{
namespace
{
/** Whether the '&' at `at` begins one of the five predefined entities or a character
    reference with digits and its ';'. The parser expands any other entity to its own name
    and parses that as XML again, and it steps over whatever character stops a hexadecimal
    reference, the text's terminating NUL included. */
bool beginsKnownReference (std::string_view text, size_t at)
{
    static constexpr std::array<std::string_view, 5> entities { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };

    for (const auto entity : entities)
        if (text.substr (at, entity.size()) == entity)
            return true;

    if (text.substr (at, 2) != "&#")
        return false;

    auto end = at + 2;
    const auto hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');

    if (hex)
        ++end;

    const auto isDigit = [hex] (char c)
    {
        return hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0
                   : juce::CharacterFunctions::isDigit (c);
    };

    const auto firstDigit = end;

    while (end < text.size() && isDigit (text[end]))
        ++end;

    return end > firstDigit && end < text.size() && text[end] == ';';
}

/** Whether every '&' begins a reference the parser reads within the text. */
bool referencesAreKnown (std::string_view text)
{
    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
        if (! beginsKnownReference (text, at))
            return false;

    return true;
}
} // namespace

bool isParsable (const std::string& text)
{
    return juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size())
        && text.find ("<?", 1) == std::string::npos
        && text.find ("<!") == std::string::npos
        && referencesAreKnown (text);
}

juce::ValueTree parse (const std::string& text)
{
    if (text.empty() || ! isParsable (text))
        return {};

    return juce::ValueTree::fromXml (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

bool readUtf8 (CheckedStreamReader& reader, juce::String& value)
{
    std::string text;

    if (! reader.readString (text) || ! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()))
        return false;

    value = juce::String::fromUTF8 (text.data(), (int) text.size());
    return true;
}
} // namespace TreeText
