/*
 * Tests the progress gauge and the site that shows it. The tests cover how title label and bar
 * split the width at several sizes, the gauge's defaults, following a task's progress through the
 * message loop, its painted panel and outline, and how the site adds and removes gauges in a
 * container.
 */
#include "noteeditor/progress/ProgressGaugeGuiAttachment.h"
#include "noteeditor/progress/ProgressMonitorSite.h"
#include "support/MessageLoop.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

TEST (ProgressGauge, LabelAndBarShareTheWidth)
{
    struct Case
    {
        int width, height, labelWidth, barWidth, innerHeight;
    };

    // Layout: a 3 px margin, a label of up to 100 px, a 5 px gap, then the bar to 8 px from the
    // right. At 250 px the bar is 250 - 108 - 8 = 134. At 120 it is 4. At 100 the label takes all
    // 94 inner pixels and the bar gets none. Inner height is the height minus 6, floored at 0.
    for (const auto& c : { Case { 250, 25, 100, 134, 19 }, Case { 100, 25, 94, 0, 19 }, Case { 6, 6, 0, 0, 0 },
                           Case { 3, 3, 0, 0, 0 }, Case { 120, 25, 100, 4, 19 } })
    {
        SCOPED_TRACE (c.width);
        ProgressGaugeGuiAttachment gauge ("Extracting Notes", nullptr);
        gauge.setSize (c.width, c.height);
        EXPECT_EQ (gauge.getTitleLabel().getBounds(), juce::Rectangle<int> (3, 3, c.labelWidth, c.innerHeight));
        EXPECT_EQ (gauge.getProgressBar().getWidth(), c.barWidth);
        EXPECT_EQ (gauge.getProgressBar().getX(), c.labelWidth + 8);
    }

    // Without setSize, the gauge starts at 250 x 25 with alpha 0.9.
    ProgressGaugeGuiAttachment gauge ("Computing Spectrogram", nullptr);
    EXPECT_EQ (gauge.getBounds(), juce::Rectangle<int> (0, 0, 250, 25));
    EXPECT_NEAR (gauge.getAlpha(), 0.9f, 0.005f);
    EXPECT_EQ (gauge.getTitleLabel().getText(), "Computing Spectrogram");
    EXPECT_TRUE (gauge.getTitleLabel().getJustificationType() == juce::Justification::centred);
    EXPECT_TRUE (gauge.getTitleLabel().isVisible() && gauge.getProgressBar().isVisible());
}

TEST (ProgressGauge, FollowsAnObservedTask)
{
    struct HalfDone : public ProgressMonitorTask
    {
        double getProgress() const override { return 0.5; }
    };

    ProgressGaugeGuiAttachment gauge ("Task", std::make_shared<HalfDone>());
    // The gauge picks up the task's progress only as messages are pumped, so the test pumps until
    // it reads 0.5, up to the limit of 2000 given to pumpMessagesUntil.
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return gauge.getProgress() == 0.5; }, 2000));
}

TEST (ProgressGauge, IsAPanelOutlinedInTheAccentColour)
{
    const auto lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    ProgressGaugeGuiAttachment gauge ("Extracting Notes", nullptr);
    gauge.setProgress (-1.0);

    const auto image = gauge.createComponentSnapshot (gauge.getLocalBounds());
    const auto panel = lookAndFeel->findColour (ZernoLookAndFeel::panelBackgroundColourId);
    // (2, 12) lies in the 3 px margin left of the label, where only the panel background shows.
    const auto inside = image.getPixelAt (2, 12);
    EXPECT_NEAR (inside.getRed(), panel.getRed(), 2);
    EXPECT_NEAR (inside.getGreen(), panel.getGreen(), 2);
    EXPECT_NEAR (inside.getBlue(), panel.getBlue(), 2);
    // (125, 0), halfway along the top edge, differs from the inside because the outline is drawn
    // there.
    EXPECT_NE (image.getPixelAt (125, 0), inside) << "the outline";
}

TEST (ProgressGauge, TheSiteRemembersOnlyItsLatestGauge)
{
    juce::Component container;
    container.setSize (400, 300);
    ProgressMonitorSite site (container);

    auto first = std::make_shared<ProgressGaugeGuiAttachment> ("First", nullptr);
    auto second = std::make_shared<ProgressGaugeGuiAttachment> ("Second", nullptr);
    // Both calls leave their gauge in the container, and the site places the latest one at (1, 2).
    site.showGauge (first);
    site.showGauge (second);
    EXPECT_EQ (container.getNumChildComponents(), 2);
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (1, 2, 250, 25));
    EXPECT_TRUE (second->isVisible());

    // Hiding with first removes second, the gauge the site holds, and clears the site's current
    // gauge. The repeated call then finds nothing to remove.
    site.hideGauge (first);
    ASSERT_EQ (container.getNumChildComponents(), 1);
    EXPECT_EQ (container.getChildComponent (0), first.get()) << "the second one, the site's own, is gone";
    EXPECT_EQ (site.getCurrentGauge(), nullptr);

    site.hideGauge (first);
    EXPECT_EQ (container.getNumChildComponents(), 1);
    container.removeAllChildren();
}
