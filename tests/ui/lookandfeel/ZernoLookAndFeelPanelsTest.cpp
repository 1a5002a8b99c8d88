/*
 * Tests how ZernoLookAndFeel draws and lays out toolbars, toolbar buttons and labels, tabs,
 * property rows, group outlines and file browsers. The fixture installs its own instance as the
 * default look-and-feel in SetUp and clears it in TearDown, which runs before the member is
 * destroyed, so components made in a test draw with it and no dangling default remains afterwards.
 * Tests either paint whole components with paintToImage or call one drawing method inside
 * drawToImage. They then compare pixels or rectangles with scheme colours read back through
 * findColour or with literal layouts.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using noteeditortest::paintToImage;
using noteeditortest::drawToImage;
using noteeditortest::writeSnapshot;

/** Toolbar items with the editor toolbar's ids, as plain buttons 40 px wide. */
class TestToolbarFactory : public juce::ToolbarItemFactory
{
public:
    // The factory's ids are fixed at construction; getDefaultItemSet returns all of them, so
    // addDefaultItems adds them to the toolbar in the given order.
    explicit TestToolbarFactory (std::vector<int> ids) : itemIds (std::move (ids)) {}

    void getAllToolbarItemIds (juce::Array<int>& ids) override
    {
        for (auto id : itemIds)
            ids.add (id);
    }

    void getDefaultItemSet (juce::Array<int>& ids) override { getAllToolbarItemIds (ids); }

    juce::ToolbarItemComponent* createItem (int itemId) override
    {
        // Each item is a ToolbarButton with an empty rectangle drawable as its image; the toolbar
        // takes ownership of the returned pointer.
        auto* item = new juce::ToolbarButton (itemId, "item " + juce::String (itemId), std::make_unique<juce::DrawableRectangle>(), {});
        return item;
    }

private:
    std::vector<int> itemIds;
};

class ZernoLookAndFeelPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&laf); }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ZernoLookAndFeel laf;
};

TEST_F (ZernoLookAndFeelPanelsTest, ToolbarGroupsAreDrawnOnlyWhenBothTheirEndsArePresent)
{
    const auto groupColour = laf.findColour (ZernoLookAndFeel::toolbarBackgroundColourId);

    for (const auto withSnap : { true, false })
    {
        // Ids 3 to 6 are always present; 7 is added in one pass only, to show that the toolbar's
        // right-hand group appears only when it is there.
        std::vector<int> ids { 1, 3, 4, 5, 6 };

        if (withSnap)
            ids.push_back (7);

        TestToolbarFactory factory (ids);
        juce::Toolbar toolbar;
        toolbar.setSize (600, 60);
        toolbar.addDefaultItems (factory);
        toolbar.setStyle (juce::Toolbar::iconsOnly);

        // Indexes follow the id order: index 1 holds id 3 and index 3 holds id 5. The ASSERT stops
        // the pass if that mapping ever changes.
        auto* item3 = toolbar.getItemComponent (1);
        auto* item5 = toolbar.getItemComponent (3);
        ASSERT_EQ (item3->getItemId(), 3);

        // Only the toolbar background is painted, so any colour found is a group fill and not an
        // item.
        const auto image = drawToImage (600, 60, [&] (juce::Graphics& g) { laf.paintToolbarBackground (g, 600, 60, toolbar); });
        const auto midY = item3->getY() + item3->getHeight() / 2;
        EXPECT_EQ (image.getPixelAt (item3->getX() + 18, midY), groupColour) << "group 3-4 starts 7 px after item 3";
        EXPECT_EQ (image.getPixelAt (item5->getX() + 15, midY), groupColour);
        // Index 0 is id 1, which gets no group fill behind it.
        EXPECT_EQ (image.getPixelAt (toolbar.getItemComponent (0)->getBounds().getCentreX(), midY).getAlpha(), 0)
            << "the logo has no group";

        if (withSnap)
        {
            auto* item7 = toolbar.getItemComponent (5);
            EXPECT_EQ (image.getPixelAt (item7->getBounds().getCentreX(), midY), groupColour);
            writeSnapshot (image, "laf-toolbar-groups");
        }
        else
        {
            // Without id 7 the right end of the toolbar stays transparent.
            EXPECT_EQ (image.getPixelAt (595, midY).getAlpha(), 0);
        }
    }
}

TEST_F (ZernoLookAndFeelPanelsTest, ToolbarButtonsHighlightButNeverTheLogo)
{
    juce::ToolbarButton logo (1, "logo", std::make_unique<juce::DrawableRectangle>(), {});
    juce::ToolbarButton toggled (4, "follow", std::make_unique<juce::DrawableRectangle>(), {});
    toggled.setToggleState (true, juce::dontSendNotification);

    // The logo, id 1, stays transparent even while hovered.
    const auto logoImage = drawToImage (40, 60, [&] (juce::Graphics& g) { laf.paintToolbarButtonBackground (g, 40, 60, true, false, logo); });
    EXPECT_EQ (logoImage.getPixelAt (20, 30).getAlpha(), 0);

    const auto base = laf.findColour (ZernoLookAndFeel::toolbarButtonBaseColourId);
    const auto highlight = laf.findColour (ZernoLookAndFeel::highlightColourId);

    // The toggled tint reaches 1 px past each side and stays 12 px from top and bottom.
    juce::Image image (juce::Image::ARGB, 44, 60, true);
    {
        juce::Graphics g (image);
        // The image is 4 px wider and the origin is moved 2 px right, so pixels just outside the
        // 40 px button are visible: x = 1 is one pixel left of the button and x = 0 is two.
        g.setOrigin (2, 0);
        laf.paintToolbarButtonBackground (g, 40, 60, false, false, toggled);
    }
    // The toggled, unhovered tint is the highlight at 0.32 opacity over the button base; pressed
    // (below) it drops to 0.08.
    const auto tint = base.overlaidWith (highlight.withAlpha (0.32f));
    EXPECT_EQ (image.getPixelAt (22, 30), tint);
    EXPECT_GT (image.getPixelAt (1, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 30).getAlpha(), 0);
    // Rows 11 and 48 are transparent, so on a 60 px button the tint covers rows 12 to 47.
    EXPECT_EQ (image.getPixelAt (22, 11).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (22, 48).getAlpha(), 0);

    const auto pressed = drawToImage (40, 60, [&] (juce::Graphics& g) { laf.paintToolbarButtonBackground (g, 40, 60, true, true, toggled); });
    EXPECT_EQ (pressed.getPixelAt (20, 30), base.overlaidWith (highlight.withAlpha (0.08f)));
}

TEST_F (ZernoLookAndFeelPanelsTest, ToolbarLabelsDrawInAreasOfAnyHeight)
{
    juce::ToolbarButton item (5, "Algorithm", std::make_unique<juce::DrawableRectangle>(), {});

    // Areas under 2 px give a font under 1 px: one line at most, no division by zero.
    for (const auto height : { 0, 1, 2, 30 })
    {
        // The pass requires only that each call returns and an image comes back for every height.
        const auto image = drawToImage (100, 40, [&] (juce::Graphics& g) { laf.paintToolbarButtonLabel (g, 0, 0, 100, height, "Algorithm", item); });
        EXPECT_EQ (image.getWidth(), 100) << height;
    }
}

TEST_F (ZernoLookAndFeelPanelsTest, TabsShareTheBarUpTo200PixelsAndTheFrontTabIsUnderlined)
{
    struct Case
    {
        int tabs, barWidth, expected;
    };

    // Worked: 1000 / 4 = 250 is capped at 200; 1000 / 8 = 125; 300 / 3 = 100.
    for (const auto& c : { Case { 4, 1000, 200 }, Case { 8, 1000, 125 }, Case { 3, 300, 100 } })
    {
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
        bar.setSize (c.barWidth, 30);

        for (int i = 0; i < c.tabs; ++i)
            bar.addTab ("Tab " + juce::String (i), juce::Colours::transparentBlack, -1);

        EXPECT_EQ (laf.getTabButtonBestWidth (*bar.getTabButton (0), 30), c.expected) << c.tabs;
    }

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    juce::TabBarButton loose ("loose", bar);
    // The button belongs to no tab of the bar, and its best width is 120.
    EXPECT_EQ (laf.getTabButtonBestWidth (loose, 30), 120) << "a button outside a bar";

    const auto underline = laf.findColour (ZernoLookAndFeel::focusOutlineColourId);

    // The front tab's underline is 3 rows thick on a 30 px bar and 1 row on a 20 px bar.
    for (const auto& [height, lines] : { std::pair { 30, 3 }, std::pair { 20, 1 } })
    {
        juce::TabbedButtonBar tabs (juce::TabbedButtonBar::TabsAtTop);
        tabs.setSize (400, height);
        tabs.addTab ("General", juce::Colours::transparentBlack, -1);
        tabs.addTab ("Other", juce::Colours::transparentBlack, -1);
        tabs.setCurrentTabIndex (0);
        auto* front = tabs.getTabButton (0);

        const auto image = paintToImage (*front);
        // The tab face colour without hover or press, over which the underline colour is laid.
        const auto face = ZernoLookAndFeel::getTintedFaceColour (*front, false, false);
        const auto x = front->getWidth() / 2;

        // Rows 1 to 3 from the bottom: rows up to the expected line count hold the underline over
        // the face, the rest the face alone. Only red and green are compared.
        for (int i = 1; i <= 3; ++i)
        {
            const auto pixel = image.getPixelAt (x, front->getHeight() - i);
            const auto expected = i <= lines ? face.overlaidWith (underline) : face;
            EXPECT_NEAR (pixel.getRed(), expected.getRed(), 2) << height << " row " << i;
            EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 2) << height << " row " << i;
        }

        if (height == 30)
            writeSnapshot (paintToImage (tabs), "laf-tabs");
    }
}

TEST_F (ZernoLookAndFeelPanelsTest, PropertyRowsPutTheirEditorAfterALabelColumnOfAtMost190Pixels)
{
    // The label column is capped at 190: at 500 px the editor starts at 190, at 300 px at 150,
    // half the width.
    for (const auto& [width, x] : { std::pair { 500, 190 }, std::pair { 300, 150 } })
    {
        juce::Value flag (false);
        juce::BooleanPropertyComponent row (flag, "Reverse", {});
        row.setSize (width, 25);
        // For a 25 px row the editor is 22 high starting at y = 1 and ends 1 px short of the right
        // edge.
        EXPECT_EQ (laf.getPropertyComponentContentPosition (row), juce::Rectangle<int> (x, 1, width - x - 1, 22)) << width;
    }
}

TEST_F (ZernoLookAndFeelPanelsTest, GroupOutlinesFadeWhenDisabled)
{
    juce::GroupComponent group ("group", "Colors");
    group.setSize (200, 100);

    const auto enabled = paintToImage (group);
    group.setEnabled (false);
    const auto disabled = paintToImage (group);

    // The left edge runs down the middle of the group.
    const auto edge = enabled.getPixelAt (3, 50);
    EXPECT_GT (edge.getAlpha(), 100);
    EXPECT_NEAR (disabled.getPixelAt (3, 50).getAlpha(), edge.getAlpha() / 2, 2);
    // The group's centre stays transparent.
    EXPECT_EQ (enabled.getPixelAt (100, 50).getAlpha(), 0) << "only the outline is drawn";
    writeSnapshot (enabled, "laf-group");
}

TEST_F (ZernoLookAndFeelPanelsTest, FileBrowsersLayOutTheirBoxesAroundTheList)
{
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        juce::File::getSpecialLocation (juce::File::tempDirectory), nullptr, nullptr);
    browser.setSize (600, 400);

    // Child boxes are identified by type; only the visible TextEditor is checked.
    for (auto* child : browser.getChildren())
    {
        if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
        {
            // The path box spans 0 to 561, a 4 px gap leaves the button at 565 to 600, and the
            // list starts at 26, 4 px below the 22 px boxes.
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (0, 0, 561, 22));
        }
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr && child->isVisible())
        {
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (50, 374, 550, 22));
        }
        else if (dynamic_cast<juce::Button*> (child) != nullptr)
        {
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (565, 0, 35, 22));
        }
        else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr)
        {
            // The list ends at 26 + 344 = 370; the file name box starts 4 px lower at 374 and ends
            // at 396, leaving 4 px at the bottom.
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (0, 26, 600, 344));
        }
    }
}
} // namespace
