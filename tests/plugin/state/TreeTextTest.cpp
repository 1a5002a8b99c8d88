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
