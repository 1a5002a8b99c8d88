/*
 * Tests the track row's right-click clip menu in real popup windows. The fixture row is put on the
 * desktop, a synthetic right click opens the menu, and key presses sent to the menu component
 * either choose an item or close it. Results are read from the row's clip views and the document's
 * clip list after pumping messages, because the choice takes effect through the message loop.
 */
#include "ui/timeline/TrackView.h"

#include "support/gui/ModalComponents.h"
#include "support/gui/SyntheticMouse.h"
#include "ui/timeline/TrackViewFixture.h"

using namespace trackviewtest;
using testsupport::SyntheticMouse;

namespace
{
using testsupport::numModalComponents;

/** The row on the desktop, so its right click opens the clip menu. */
struct TrackViewGuiTest : public TrackViewFixture
{
    TrackViewGuiTest()
    {
        // The row must be on the desktop and visible for its popup menu to open.
        row.setTopLeftPosition (100, 100);
        row.addToDesktop (0);
        row.setVisible (true);
    }

    ~TrackViewGuiTest() override
    {
        // Closes any menu a test left open and waits until it is gone before the row leaves the
        // desktop, so no modal component carries into the next test.
        juce::PopupMenu::dismissAllActiveMenus();
        support::pumpMessagesUntil ([] { return numModalComponents() == 0; });
        row.removeFromDesktop();
    }

    /** Right-clicks at x and waits for the menu. */
    static juce::Component* openMenuAt (TrackView& target, float x, int timeoutMilliseconds = 3000)
    {
        // y = 30 is the middle of the 60-pixel row.
        SyntheticMouse (target).click ({ x, 30 }, SyntheticMouse::right);

        // Returns null when no menu shows up within the timeout.
        if (! support::pumpMessagesUntil ([] { return numModalComponents() > 0; }, timeoutMilliseconds))
            return nullptr;

        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    /** Picks "Delete Clip(s)": the first item is a disabled title, so the first one the
        keys reach is the second. */
    static void chooseDelete (juce::Component& menu)
    {
        menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
};
} // namespace

TEST_F (TrackViewGuiTest, TheClipMenuDeletesEverySelectedClip)
{
    addClip ("a.wav", 1.0, 3.0);
    addClip ("b.wav", 4.0, 6.0);
    addClip ("c.wav", 7.0, 9.0);
    // x = 100 is 1.25 s, inside a.wav (1 to 3 s), so a.wav is selected.
    SyntheticMouse (row).click ({ 100, 30 });

    // x = 340 is 4.25 s, in b.wav; the right click adds b.wav without dropping a.wav.
    auto* menu = openMenuAt (row, 340);
    ASSERT_NE (menu, nullptr) << "a right click on a clip opens the menu";
    EXPECT_EQ (selectedKeys(), (std::vector<juce::String> { "a.wav", "b.wav" }));

    chooseDelete (*menu);

    // Messages are pumped until one clip view is left, since the deletion follows the menu's
    // result.
    EXPECT_TRUE (support::pumpMessagesUntil ([this] { return row.getNumClipViews() == 1; }));
    EXPECT_EQ (rowKeys(), std::vector<juce::String> { "c.wav" });
    EXPECT_EQ (documentClips(), std::vector<juce::String> { "c.wav" });
}

TEST_F (TrackViewGuiTest, AMenuClosedWithoutAChoiceDeletesNothing)
{
    addClip ("a.wav", 1.0, 3.0);

    // x = 20 is 0.25 s, before any clip, so no menu is expected; the short timeout keeps the wait
    // brief.
    EXPECT_EQ (openMenuAt (row, 20, 200), nullptr) << "no clip under the mouse, no menu";

    auto* menu = openMenuAt (row, 100);
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (support::pumpMessagesUntil ([] { return numModalComponents() == 0; }));
    // Pumps a little longer, so any late menu result would have had time to act.
    support::pumpMessagesFor (50);
    EXPECT_EQ (rowKeys(), std::vector<juce::String> { "a.wav" });
}

TEST_F (TrackViewGuiTest, AChoiceAfterItsRowIsGoneDoesNothing)
{
    addClip ("a.wav", 1.0, 3.0);
    // A second row on the same track, view model and pitch model, placed below the first, with its
    // own clip view for a.wav.
    auto other = std::make_unique<TrackView> (track, viewModel, model(), juce::Colour (trackColour));
    other->setBounds (100, 200, 800, 60);
    other->addToDesktop (0);
    other->setVisible (true);
    other->addClipView (std::make_unique<ClipView> ("", "a.wav", 1.0, 3.0, cache(), *other, juce::Colour (trackColour)));
    // The fixture row's clip is selected, so a delete that reached that row would remove it.
    row.getClipView (0).setSelected (true);

    // The SafePointer turns null once the menu component is deleted.
    juce::Component::SafePointer<juce::Component> menu (openMenuAt (*other, 100));
    ASSERT_NE (menu, nullptr);
    other.reset();
    EXPECT_EQ (numModalComponents(), 0) << "the menu closes with its row";
    EXPECT_FALSE (menu != nullptr && menu->isVisible());

    // A key press reaching the closed menu before the framework deletes it chooses nothing.
    if (menu != nullptr)
        chooseDelete (*menu);

    EXPECT_TRUE (support::pumpMessagesUntil ([&menu] { return menu == nullptr; })) << "the menu window is deleted";
    support::pumpMessagesFor (50);
    // Both the fixture row and the document keep a.wav.
    EXPECT_EQ (rowKeys(), std::vector<juce::String> { "a.wav" });
    EXPECT_EQ (documentClips(), std::vector<juce::String> { "a.wav" });
}
