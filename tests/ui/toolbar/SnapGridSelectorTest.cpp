/*
 * Checks the snap-grid selector's thirteen choices, its combo box and its change reporting. Each
 * choice carries a one-based id, a name, a cleared flag and an optional length in quarter notes.
 * The combo box lists them in that order, with two separators. Selection changes reach onChange
 * only after the message loop has run.
 */
#include "support/MessageLoop.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/toolbar/SnapGridSelector.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class SnapGridSelectorTest : public ::testing::Test
{
protected:
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
};

TEST_F (SnapGridSelectorTest, OffersTheGridsInOrderWithTheirLengths)
{
    SnapGridSelector selector;
    const auto& choices = selector.getChoices();

    // Lengths are in quarter notes, so 1/2 is 2 and 1/8 is 0.5. A triplet is two thirds of its
    // straight value, so 1/4T is 2/3 and 1/64T is 0.0625 × 2/3 = 1/24. The -1 only marks "None" as
    // having no length.
    const std::vector<std::pair<const char*, double>> expected {
        { "None", -1.0 }, { "1/2", 2.0 }, { "1/4", 1.0 }, { "1/8", 0.5 }, { "1/16", 0.25 }, { "1/32", 0.125 },
        { "1/64", 0.0625 }, { "1/2T", 4.0 / 3.0 }, { "1/4T", 2.0 / 3.0 }, { "1/8T", 1.0 / 3.0 },
        { "1/16T", 1.0 / 6.0 }, { "1/32T", 1.0 / 12.0 }, { "1/64T", 1.0 / 24.0 },
    };

    ASSERT_EQ (choices.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        // juce::ComboBox item ids must be nonzero, so the choice ids run from 1 to 13 in list
        // order.
        EXPECT_EQ (choices[i].id, (int) i + 1);
        EXPECT_EQ (choices[i].name, expected[i].first);
        EXPECT_FALSE (choices[i].flag);

        if (expected[i].second < 0.0)
            EXPECT_FALSE (choices[i].lengthInQuarters.has_value());
        else
            EXPECT_EQ (choices[i].lengthInQuarters, expected[i].second) << choices[i].name;
    }

    auto& box = selector.getComboBox();
    EXPECT_EQ (box.getNumItems(), 13);
    EXPECT_EQ (box.getTooltip(), "Change the snapping grid used when editing notes");

    // Separators after "None" and after "1/64".
    juce::StringArray layout;

    // Walks the root popup menu and writes "-" for each separator, so the whole menu layout can be
    // compared as one string.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        layout.add (it.getItem().isSeparator ? "-" : it.getItem().text);

    EXPECT_EQ (layout.joinIntoString (" "), "None - 1/2 1/4 1/8 1/16 1/32 1/64 - 1/2T 1/4T 1/8T 1/16T 1/32T 1/64T");
}

TEST_F (SnapGridSelectorTest, ReportsTheLastSelectionOnceTheLoopRuns)
{
    std::vector<SnapGridSelector::Choice> reported;

    {
        // The first selector is destroyed right after pumping, so a single report here shows that
        // the default 1/8 is announced once, asynchronously.
        SnapGridSelector selector;
        selector.onChange = [&] (const SnapGridSelector::Choice& c) { reported.push_back (c); };
        EXPECT_EQ (selector.getComboBox().getText(), "1/8");
        // Fifty milliseconds of message pumping lets the queued notification reach onChange.
        support::pumpMessagesFor (50);
    }

    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0].name, "1/8");
    reported.clear();

    SnapGridSelector selector;
    selector.onChange = [&] (const SnapGridSelector::Choice& c) { reported.push_back (c); };
    selector.setSelectedChoiceByName ("None");
    support::pumpMessagesFor (50);

    ASSERT_EQ (reported.size(), 1u) << "one notification for the last selection";
    EXPECT_EQ (reported[0].name, "None");
    EXPECT_FALSE (reported[0].lengthInQuarters.has_value());
    // Settings text is id|name|length|flag. For "None" the length field must match whatever
    // juce::String (1.0) prints, not a hand-written literal.
    EXPECT_EQ (reported[0].toSettingsText(), "1|None|" + juce::String (1.0) + "|0");

    selector.setSelectedChoiceByName ("1/16");
    support::pumpMessagesFor (50);
    ASSERT_EQ (reported.size(), 2u);
    // 1/16 is the fifth choice, so its id is 5 and its length is 0.25.
    EXPECT_EQ (reported[1].toSettingsText(), "5|1/16|0.25|0") << "the stored default";

    // "1/7" matches no choice, so there is no report and the combo box keeps showing 1/16.
    selector.setSelectedChoiceByName ("1/7");
    support::pumpMessagesFor (50);
    EXPECT_EQ (reported.size(), 2u) << "an unknown name changes nothing";
    EXPECT_EQ (selector.getComboBox().getText(), "1/16");
}
} // namespace
