/*
 * Places progress gauges in a borrowed container and keeps a shared reference to the last gauge
 * shown, which hideGauge takes out again.
 */
#include "noteeditor/progress/ProgressMonitorSite.h"

#include "noteeditor/progress/ProgressGaugeGuiAttachment.h"

ProgressMonitorSite::ProgressMonitorSite (juce::Component& containerToUse)
    : container (containerToUse)
{
}

ProgressMonitorSite::~ProgressMonitorSite() = default;

void ProgressMonitorSite::showGauge (std::shared_ptr<ProgressGaugeGuiAttachment> gauge)
{
    // An empty pointer leaves no gauge current and adds nothing to the container.
    currentGauge = std::move (gauge);

    if (currentGauge == nullptr)
        return;

    currentGauge->setVisible (true);
    container.addAndMakeVisible (*currentGauge);
    currentGauge->setTopLeftPosition (1, 2);
}

void ProgressMonitorSite::hideGauge (std::shared_ptr<ProgressGaugeGuiAttachment>)
{
    if (currentGauge == nullptr)
        return;

    container.removeChildComponent (currentGauge.get());
    currentGauge.reset();
}
