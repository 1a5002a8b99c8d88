/*
 * Shows a title and a progress bar on a rounded, outlined panel. The bar reads the progress member
 * directly, so it shows whatever setProgress or the 100 ms timer stored last. The timer runs only
 * when a task was given, and each tick copies that task's progress into the member.
 */
#include "noteeditor/progress/ProgressGaugeGuiAttachment.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

namespace
{
constexpr int gaugeMargin = 3;
constexpr int maximumLabelWidth = 100;
constexpr float cornerSize = 5.0f;
constexpr int taskPollMilliseconds = 100;
} // namespace

ProgressGaugeGuiAttachment::ProgressGaugeGuiAttachment (const juce::String& title, std::shared_ptr<ProgressMonitorTask> observedTask)
    : task (std::move (observedTask))
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (progressBar);

    setAlpha (0.9f);
    setSize (250, 25);

    if (task != nullptr)
        startTimer (taskPollMilliseconds);
}

ProgressGaugeGuiAttachment::~ProgressGaugeGuiAttachment() = default;

void ProgressGaugeGuiAttachment::timerCallback()
{
    progress = task->getProgress();
}

void ProgressGaugeGuiAttachment::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (findColour (ZernoLookAndFeel::panelBackgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (findColour (ZernoLookAndFeel::accentColourId));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

void ProgressGaugeGuiAttachment::resized()
{
    const auto innerWidth = std::max (0, getWidth() - 2 * gaugeMargin);
    const auto innerHeight = std::max (0, getHeight() - 2 * gaugeMargin);
    // The title takes up to 100 pixels and the bar takes the rest: at 250 × 25 the label is 100
    // wide at x 3, and the bar is 134 wide at x 108.
    const auto labelWidth = std::min (innerWidth, maximumLabelWidth);
    const auto rest = innerWidth - labelWidth;

    titleLabel.setBounds (gaugeMargin, gaugeMargin, labelWidth, innerHeight);
    progressBar.setBounds (labelWidth + 8, gaugeMargin, std::max (0, rest - 10), innerHeight);
}
