#pragma once

#include "noteeditor/progress/ProgressMonitorTask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ProgressGaugeGuiAttachment;

/** A place that shows progress gauges in a container component, told about tasks that
    start and finish. It remembers only the latest gauge it showed; an owner showing
    several at once keeps them itself. Message thread only.
*/
class ProgressMonitorSite
{
public:
    /** The container is borrowed and must outlive the site. */
    explicit ProgressMonitorSite (juce::Component& container);
    virtual ~ProgressMonitorSite();

    virtual void taskStarted (std::shared_ptr<ProgressMonitorTask>) {}
    virtual void taskFinished (std::shared_ptr<ProgressMonitorTask>) {}

    /** Makes the gauge the current one and shows it at the container's top left, at (1, 2). */
    virtual void showGauge (std::shared_ptr<ProgressGaugeGuiAttachment> gauge);

    /** Takes the current gauge out of the container; the argument is only released. */
    virtual void hideGauge (std::shared_ptr<ProgressGaugeGuiAttachment> gauge);

    const std::shared_ptr<ProgressGaugeGuiAttachment>& getCurrentGauge() const noexcept { return currentGauge; }

private:
    juce::Component& container;
    std::shared_ptr<ProgressGaugeGuiAttachment> currentGauge;

    JUCE_DECLARE_NON_COPYABLE (ProgressMonitorSite)
};
