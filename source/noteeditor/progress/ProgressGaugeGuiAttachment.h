#pragma once

#include "noteeditor/progress/GuiAttachment.h"
#include "noteeditor/progress/ProgressMonitorTask.h"

#include <memory>

/** A small overlay gauge, 250 × 25 pixels: a title and a progress bar. Without a task it
    shows an undetermined progress (-1) until its owner takes it away; with one it follows
    the task's progress. Message thread only.
*/
class ProgressGaugeGuiAttachment : public GuiAttachment,
                                   private juce::Timer
{
public:
    ProgressGaugeGuiAttachment (const juce::String& title, std::shared_ptr<ProgressMonitorTask> task);
    ~ProgressGaugeGuiAttachment() override;

    /** The value the bar shows: 0 to 1, or -1 for an undetermined progress. */
    void setProgress (double newProgress) { progress = newProgress; }
    double getProgress() const noexcept { return progress; }

    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::ProgressBar& getProgressBar() const noexcept { return progressBar; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    std::shared_ptr<ProgressMonitorTask> task;
    double progress = 0.0; // the bar reads this variable
    juce::Label titleLabel;
    juce::ProgressBar progressBar { progress };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressGaugeGuiAttachment)
};
