#include "plugin/state/TreeText.h"

namespace TreeText
{
namespace
{
/** Whether every character reference ("&#" and decimal digits, or "&#x" and hexadecimal
    ones) ends in ';' right after its digits: the parser steps over whatever character
    stops a hexadecimal one, the text's terminating NUL included. */
bool characterReferencesAreClosed (const std::string& text)
{
    for (auto at = text.find ("&#"); at != std::string::npos; at = text.find ("&#", at + 2))
    {
        auto end = at + 2;
        const auto hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');

        if (hex)
            ++end;

        const auto isDigit = [hex] (char c)
        {
            return hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0
                       : juce::CharacterFunctions::isDigit (c);
        };

        while (end < text.size() && isDigit (text[end]))
            ++end;

        if (end == text.size() || text[end] != ';')
            return false;
    }

    return true;
}
} // namespace

bool isParsable (const std::string& text)
{
    return juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size())
        && text.find ("<?", 1) == std::string::npos
        && text.find ("<!") == std::string::npos
        && characterReferencesAreClosed (text);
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
