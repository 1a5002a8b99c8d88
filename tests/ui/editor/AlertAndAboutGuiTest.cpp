/*
 * Checks the look-and-feel's alert windows, the About window and call-out boxes by measuring sizes
 * and reading pixels from snapshots. Each test runs with a ZernoLookAndFeel installed as the
 * default, because alerts are drawn with the default one. Each ends by restoring the default and
 * checking that no modal component is left open. Alerts are created straight from the
 * look-and-feel, so the test owns them. The About window is reached through an editor's view,
 * which must keep one window at a time and close it when destroyed.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "plugin/globalstate/GlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/gui/ModalComponents.h"
#include "ui/editor/AboutWindow.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/editor/ZernoEditorViewBase.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using noteeditortest::writeSnapshot;
using testsupport::numModalComponents;

class AlertAndAboutGuiTest : public ::testing::Test
{
protected:
    // The alert windows draw with the default look-and-feel, as the framework's own do.
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&laf); }

    void TearDown() override
    {
        // Reset before laf, a member, is destroyed, so the default never points at a dead
        // look-and-feel. The pump then lets deferred closes finish.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        support::pumpMessagesFor (30);
        EXPECT_EQ (numModalComponents(), 0) << "nothing is left open";
    }

    std::unique_ptr<juce::AlertWindow> makeAlert (juce::MessageBoxIconType type, const juce::String& message)
    {
        // createAlertWindow returns a raw pointer, and wrapping it gives the test ownership. Every
        // alert gets the same two button texts, 2 buttons and no associated component.
        return std::unique_ptr<juce::AlertWindow> (laf.createAlertWindow ("Title", message, "Yes", "No", {}, type, 2, nullptr));
    }

    ZernoLookAndFeel laf;
};

TEST_F (AlertAndAboutGuiTest, AlertsStayBetween400And800PixelsWideAroundTheirCentre)
{
    struct Case
    {
        const char* what;
        juce::MessageBoxIconType type;
        juce::String message;
        int expectedWidth;
    };

    const Case cases[] = {
        { "short", juce::MessageBoxIconType::NoIcon, "Done.", 400 },
        { "long with icon", juce::MessageBoxIconType::WarningIcon, juce::String::repeatedString ("a long line of text ", 60), 800 },
    };

    for (const auto& c : cases)
    {
        auto alert = makeAlert (c.type, c.message);
        EXPECT_GE (alert->getWidth(), 400) << c.what;
        EXPECT_LE (alert->getWidth(), 800) << c.what;
        EXPECT_GE (alert->getHeight(), 200) << c.what;

        // A short message leaves the alert at its minimum of 400 x 200. The long one only has to
        // stay within the 800 px limit.
        if (c.expectedWidth == 400)
        {
            EXPECT_EQ (alert->getWidth(), 400) << c.what;
            EXPECT_EQ (alert->getHeight(), 200) << c.what;
        }

        // Both buttons are marked for the focus ring and sit 20 px right of centre.
        juce::Rectangle<int> buttons;

        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                EXPECT_TRUE (static_cast<bool> (button->getProperties()["HasFocus"])) << c.what;
                // Unions all button bounds so the pair's centre can be checked. For a 400 px alert
                // that centre must be at 220, within 1 px.
                buttons = buttons.isEmpty() ? button->getBounds() : buttons.getUnion (button->getBounds());
            }

        EXPECT_NEAR (buttons.getCentreX(), alert->getWidth() / 2 + 20, 1) << c.what;
    }
}

TEST_F (AlertAndAboutGuiTest, AlertFramesAndIconsFollowTheAlertType)
{
    struct Case
    {
        const char* name;
        juce::MessageBoxIconType type;
        juce::uint32 frame;
        bool icon;
    };

    const Case cases[] = {
        { "warning", juce::MessageBoxIconType::WarningIcon, 0xffda5151, true },
        { "info", juce::MessageBoxIconType::InfoIcon, 0xff54c4f1, true },
        { "question", juce::MessageBoxIconType::QuestionIcon, 0xffd5d080, true },
        { "plain", juce::MessageBoxIconType::NoIcon, 0xff7f88ff, false },
    };

    const auto highlight = laf.findColour (ZernoLookAndFeel::highlightColourId);

    for (const auto& c : cases)
    {
        auto alert = makeAlert (c.type, "Failed to write the midi file.");
        const auto image = alert->createComponentSnapshot (alert->getLocalBounds());
        // Row 0 at the centre lies on the frame, whose colour depends on the alert type.
        EXPECT_EQ (image.getPixelAt (alert->getWidth() / 2, 0).getARGB(), c.frame) << c.name;

        int iconPixels = 0;

        // Scans the block with x and y from 10 to 89, where an icon would be drawn in the
        // highlight colour. More than 50 such pixels count as an icon.
        for (int y = 10; y < 90; ++y)
            for (int x = 10; x < 90; ++x)
                iconPixels += image.getPixelAt (x, y) == highlight ? 1 : 0;

        EXPECT_EQ (iconPixels > 50, c.icon) << c.name << " " << iconPixels;
        writeSnapshot (image, juce::String ("alert-") + c.name);
    }
}

TEST_F (AlertAndAboutGuiTest, AboutOpensOnceAndClosesWithEscapeOrTheView)
{
    ZernoPluginProcessor processor;
    auto editor = std::make_unique<ZernoEditor> (processor);
    auto* view = editor->getView();
    ASSERT_NE (view, nullptr);

    view->showAboutWindow();
    auto* window = view->getAboutWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "About");
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_FALSE (window->isResizable());

    // A second call must reuse the open window, which leaves one modal component.
    view->showAboutWindow();
    EXPECT_EQ (view->getAboutWindow(), window) << "a second request only brings it to the front";
    EXPECT_EQ (numModalComponents(), 1);

    auto* about = dynamic_cast<AboutWindow*> (window->getContentComponent());
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getBounds().getWidth(), 450);
    EXPECT_EQ (about->getBounds().getHeight(), 360);
    // The version label sits 10 px below the 226 px artwork, at y 236. The artwork image is 455 px
    // wide, 5 more than the space it is given.
    EXPECT_EQ (about->getArtwork().getBounds(), juce::Rectangle<int> (0, 0, 450, 226));
    EXPECT_EQ (about->getVersionLabel().getBounds(), juce::Rectangle<int> (0, 236, 450, 24));
    EXPECT_TRUE (about->getVersionLabel().getText().startsWith ("Version 1.2.01    Build date: "));
    EXPECT_TRUE (about->getArtwork().getImage().isValid());
    EXPECT_EQ (about->getArtwork().getImage().getWidth(), 455);
    EXPECT_EQ (about->getArtwork().getImage().getHeight(), 226);
    writeSnapshot (about->createComponentSnapshot (about->getLocalBounds()), "about-window");

    // Escape closes it; the next request opens a new one.
    EXPECT_TRUE (static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (support::pumpMessagesUntil ([view] { return view->getAboutWindow() == nullptr; }));
    EXPECT_EQ (numModalComponents(), 0);

    view->showAboutWindow();
    ASSERT_NE (view->getAboutWindow(), nullptr);
    juce::Component::SafePointer<juce::Component> second (view->getAboutWindow());

    // Destroying the editor must delete the second About window, and the SafePointer shows this by
    // turning null.
    editor.reset();
    EXPECT_EQ (second, nullptr) << "the view closes its About window";
}

TEST_F (AlertAndAboutGuiTest, CallOutBoxesHaveAShadowAnOpaqueBodyAndAnAccentEdge)
{
    juce::Label content;
    content.setSize (60, 40);
    juce::CallOutBox box (content, { 0, 0, 10, 10 }, nullptr);
    box.setSize (120, 100);

    juce::Path path;
    // The body path is 80 x 60 at (20, 20), so its right edge is at x 100 and its bottom at y 80
    // inside the 120 x 100 image.
    path.addRectangle (20.0f, 20.0f, 80.0f, 60.0f);
    juce::Image cache;

    juce::Image image (juce::Image::ARGB, 120, 100, true);
    {
        juce::Graphics g (image);
        // The empty cache image is filled with the shadow by this call, to be reused on later
        // paints.
        laf.drawCallOutBoxBackground (box, g, path, cache);
    }
    EXPECT_TRUE (cache.isValid()) << "the shadow is kept for the next paint";
    EXPECT_EQ (image.getPixelAt (60, 50).getARGB(), 0xff141414u);
    EXPECT_EQ (image.getPixelAt (20, 50).getARGB(), 0xffceaf5au) << "2 px accent edge";
    // The point at y 83 is 3 px below the body's bottom edge, where only the shadow can be.
    EXPECT_GT (image.getPixelAt (60, 83).getAlpha(), 0) << "shadow below the body";
}

TEST (AboutWindowText, TheVersionLineCarriesTheBuildDateWithoutALeadingZero)
{
    const juce::Time date (2026, 2, 9, 12, 0);
    // juce::Time counts months from 0, so the 2 passed here is the third month, shown as Mar. Day
    // 9 is written without a leading zero.
    EXPECT_EQ (AboutWindow::getVersionLine (date), "Version 1.2.01    Build date: 9 Mar 2026");
}
} // namespace
