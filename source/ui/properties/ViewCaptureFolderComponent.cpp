/*
 * Shows a settings row whose button opens the capture folder stored in AppSettings. A click does
 * nothing when that path is empty or the folder does not exist. revealFolder passes the path to
 * xdg-open as its own argument through DetachedProcess::start and returns its result.
 */
#include "ui/properties/ViewCaptureFolderComponent.h"

#include "platform/DetachedProcess.h"
#include "plugin/settings/AppSettings.h"

ViewCaptureFolderComponent::ViewCaptureFolderComponent (AppSettings& appSettings)
    : juce::ButtonPropertyComponent ("Cache folder", true), settings (appSettings)
{
    refresh();
}

ViewCaptureFolderComponent::~ViewCaptureFolderComponent() = default;

void ViewCaptureFolderComponent::buttonClicked()
{
    // The stored folder, not a path being edited in the dialog.
    const auto folder = settings.getCaptureFolder();

    if (folder.getFullPathName().isNotEmpty() && folder.exists())
        revealFolder (folder);
}

bool ViewCaptureFolderComponent::revealFolder (const juce::File& folder)
{
    return DetachedProcess::start (juce::StringArray { "xdg-open", folder.getFullPathName() });
}
