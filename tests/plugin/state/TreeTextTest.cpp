#include "plugin/state/TreeText.h"

#include <gtest/gtest.h>

TEST (TreeText, ACharacterReferenceWithoutItsSemicolonIsRefusedWhereverItEnds)
{
    // The parser steps over the character that stops a hexadecimal reference: at the
    // text's end that is its NUL, and it reads on past it.
    for (const auto* text : { "<w>&#x", "<w>&#x4", "<w>&#x41", "<w>&#X41", "<w a=\"&#x", "<w a=\"&#x4", "<w a=\"&#x41",
                              "<w a=\"&#x41\"/>", "<w a=\"&#x41;&#65\"/>", "<w>&#x41 </w>", "<w>&#</w>" })
    {
        EXPECT_FALSE (TreeText::isParsable (text)) << text;
        EXPECT_FALSE (TreeText::parse (text).isValid()) << text;
    }
}

TEST (TreeText, ClosedCharacterReferencesReadAsTheirCharacters)
{
    const auto tree = TreeText::parse ("<w hex=\"&#x41;\" upper=\"&#X4a;\" decimal=\"&#66;\" named=\"&amp;\"/>");
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree["hex"].toString(), "A");
    EXPECT_EQ (tree["upper"].toString(), "J");
    EXPECT_EQ (tree["decimal"].toString(), "B");
    EXPECT_EQ (tree["named"].toString(), "&");
}

TEST (TreeText, AnAmpersandThatBeginsNoKnownReferenceIsRefused)
{
    // The parser expands an unknown entity to its own name and parses that as XML again:
    // the last text leaves a reference open at the end of that new string.
    for (const auto* text : { "<w>&w;</w>", "<w a=\"&nbsp;\"/>", "<w>&amp&lt;</w>", "<w a=\"&amp\"/>", "<w>&</w>",
                              "<w a=\"&\"/>", "<w>a & b</w>", "<w>&;</w>", "<w>&#;</w>", "<w>&#x;</w>", "<w>&#xg;</w>",
                              "<w>&<v/>;</w>", "<PluginState>&<w>&#x;</PluginState>" })
    {
        EXPECT_FALSE (TreeText::isParsable (text)) << text;
        EXPECT_FALSE (TreeText::parse (text).isValid()) << text;
    }
}

TEST (TreeText, PredefinedEntitiesAndCharacterReferencesReadAsWhatTheyStandFor)
{
    const std::pair<const char*, const char*> cases[] = {
        { "&amp;", "&" },      { "&lt;", "<" },    { "&gt;", ">" },     { "&quot;", "\"" },
        { "&apos;", "'" },     { "&#65;", "A" },   { "&#x41;", "A" },   { "&amp;#x41", "&#x41" },
        { "&amp;amp;", "&amp;" }, { "a&lt;b&gt;c", "a<b>c" }, { "&#228;&#x20AC;", "\xc3\xa4\xe2\x82\xac" },
    };

    for (const auto& [escaped, value] : cases)
    {
        const auto tree = TreeText::parse ("<w a=\"" + std::string (escaped) + "\"/>");
        ASSERT_TRUE (tree.isValid()) << escaped;
        EXPECT_EQ (tree["a"].toString(), juce::String::fromUTF8 (value)) << escaped;
    }
}

TEST (TreeText, WhatTheFrameworksWriterMakesOfAnyNameReadsBack)
{
    juce::ValueTree tree ("PitchViewer");

    for (const auto* name : { "Bass & Drums", "<Keys>", "\"Lead\" 'Vox'", "&amp; &#65; &#x41", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x99\xaa",
                              "\xe5\xa3\xb0 \xf0\x9f\x8e\xb9", "line\nbreak\ttab\rreturn" })
        tree.appendChild (juce::ValueTree ("PitchGroup").setProperty ("Name", juce::String::fromUTF8 (name), nullptr), nullptr);

    // Both the framework's text formats: the default one and the binary XML's single line.
    for (const auto& text : { tree.toXmlString(), tree.toXmlString (juce::XmlElement::TextFormat().singleLine()) })
    {
        const auto utf8 = text.toStdString();
        EXPECT_TRUE (TreeText::isParsable (utf8)) << utf8;
        EXPECT_TRUE (TreeText::parse (utf8).isEquivalentTo (tree)) << utf8;
    }
}

TEST (TreeText, NestingIsCountedAsTheParserReadsTheText)
{
    const auto repeat = [] (const std::string& s, int times)
    {
        std::string text;

        for (int i = 0; i < times; ++i)
            text += s;

        return text;
    };

    const auto deep = repeat ("<a>", 300);

    // Where the parser takes no quoted value, what follows still nests; where it does,
    // markup inside the value is text. Without a name the parser ends the parent element.
    const std::pair<std::string, bool> cases[] = {
        { "<r>" + repeat ("<a>", 255) + repeat ("</a>", 255) + "</r>", true },
        { "<r>" + repeat ("<a>", 256) + repeat ("</a>", 256) + "</r>", false },
        { "<r>" + repeat ("<a/>", 300) + "</r>", true },
        { "<r>" + repeat ("<a></a>", 300) + "</r>", true },
        { "<r>" + repeat ("<a>x</>", 300) + "</r>", true },
        { "<r>" + repeat ("<a>", 255) + "<a/></r>", false },
        { "<r>" + repeat ("<a b=\"</a>\" c='/>'>", 300), false },
        { "<r>" + repeat ("<a  b = \"v\"\t>", 300), false },
        { "<r><a b=c \">" + deep + "\"/></r>", false },
        { "<r><a b c=\">" + deep + "\"/></r>", false },
        { "<r><a b=\"\"c=\">" + deep + "\"/></r>", true },
        { "<r>" + repeat ("<a>< >", 300), true },
        { "<r>" + repeat ("<a><", 300), true },
        { "<r>x > y\"" + deep, false },
        { "<r a=\"" + deep, true },
        { "<r/>" + deep, true },
        { "<?xml version=\"1.0\"?>" + deep, false },
        { "<?xml version=\"1.0\"" + deep, true },
    };

    for (const auto& [text, parsable] : cases)
        EXPECT_EQ (TreeText::isParsable (text), parsable) << text.substr (0, 60);
}
