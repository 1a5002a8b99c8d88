#pragma once

/** A page of the settings dialog, shown in one tab. */
class ZernoSettingsPage
{
public:
    virtual ~ZernoSettingsPage() = default;

    /** Writes the page's values to the settings. Message thread. */
    virtual void applySettings() = 0;
};
