#include "plugin/state/TreeText.h"

namespace TreeText
{
bool isParsable (const std::string& text)
{
    return juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size())
        && text.find ("<?", 1) == std::string::npos
        && text.find ("<!") == std::string::npos;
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
