#include "plugin/state/TreeText.h"

#include <algorithm>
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

/** The framework's parser reads elements nested this deep at most: it recurses once per
    level, and a deeper tree would overflow the stack. Our own trees are far shallower. */
constexpr int maxElementDepth = 256;

/** The parser's own test for a character of a tag or attribute name. */
bool isNameCharacter (juce::juce_wchar c)
{
    if (c < 160)
        return juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '_' || c == '-' || c == ':' || c == '.';

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

void skipName (juce::CharPointer_UTF8& p)
{
    while (isNameCharacter (*p))
        ++p;
}

/** How the parser leaves an element's start tag. */
enum class StartTag
{
    withChildren,
    withoutChildren,
    withoutName, // the parser then ends the parent element too
    atTextEnd
};

/** Steps over a start tag from its '<' as the parser does, attributes and errors alike. */
StartTag readStartTag (juce::CharPointer_UTF8& p)
{
    ++p;

    if (! isNameCharacter (*p))
        p.incrementToEndOfWhitespace();

    if (! isNameCharacter (*p))
        return StartTag::withoutName;

    skipName (p);

    for (;;)
    {
        p.incrementToEndOfWhitespace();

        if (*p == '/' && p[1] == '>')
        {
            p += 2;
            return StartTag::withoutChildren;
        }

        if (*p == '>')
        {
            ++p;
            return StartTag::withChildren;
        }

        // An attribute; anything else ends the element there.
        if (! isNameCharacter (*p))
            return StartTag::withoutChildren;

        skipName (p);
        p.incrementToEndOfWhitespace();

        if (*p == 0 || p.getAndAdvance() != '=')
            return StartTag::withoutChildren;

        p.incrementToEndOfWhitespace();
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return StartTag::withoutChildren;

        ++p;

        while (*p != 0 && *p != quote)
            ++p;

        if (*p == 0)
            return StartTag::atTextEnd;

        ++p;
    }
}

/** Steps over text and end tags up to the next element's '<'; false when the root ends
    or the text does first. */
bool findNextElement (juce::CharPointer_UTF8& p, int& depth)
{
    for (;;)
    {
        if (depth == 0)
            return false;

        p.incrementToEndOfWhitespace();

        if (*p == 0)
            return false;

        if (*p != '<')
        {
            while (*p != 0 && *p != '<')
                ++p;
        }
        else if (p[1] != '/')
        {
            return true;
        }
        else
        {
            const auto endTagEnd = p.indexOf ((juce::juce_wchar) '>');

            if (endTagEnd >= 0)
                p += endTagEnd + 1;

            --depth;
        }
    }
}

/** Whether the parser would read no element deeper than maxElementDepth. It walks the
    text as the parser does, with the same tests for names and white space, and reads on
    where the parser reads on after an error; its recursion becomes a count. The checks
    before it leave no comment, CDATA, processing instruction after the header or
    reference that holds markup, so none is looked for. */
bool nestsWithinDepth (const std::string& text)
{
    juce::CharPointer_UTF8 p (text.c_str());

    if (p[0] == '<' && p[1] == '?')
    {
        const auto headerEnd = (p + 2).indexOf (juce::CharPointer_ASCII ("?>"));

        if (headerEnd < 0)
            return true;

        p += headerEnd + 4;
    }

    p.incrementToEndOfWhitespace();

    if (*p != '<')
        return true;

    // Elements whose children are being read.
    int depth = 0;

    do
    {
        if (depth >= maxElementDepth)
            return false;

        switch (readStartTag (p))
        {
            case StartTag::withChildren:    ++depth; break;
            case StartTag::withoutChildren: break;
            case StartTag::withoutName:     depth = std::max (0, depth - 1); break;
            case StartTag::atTextEnd:       return true;
        }
    }
    while (findNextElement (p, depth));

    return true;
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
        && referencesAreKnown (text)
        && nestsWithinDepth (text);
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
