#pragma once

#include "plugin/settings/AppSettings.h"

#include <initializer_list>
#include <utility>

namespace testsupport
{
/** Values written into the user's settings file, as earlier choices of the user left
    them, for the life of this object; then the file is put back as it was, so that tests
    run after it see the defaults again. Objects made meanwhile read the values when they
    open the file. Message thread. */
class ScopedUserSettings
{
public:
    ScopedUserSettings (std::initializer_list<std::pair<const char*, juce::String>> values)
        : file (AppSettings::getSettingsFile()), existed (file.existsAsFile())
    {
        if (existed)
            file.loadFileAsData (original);

        AppSettings settings;

        for (const auto& [key, value] : values)
            settings.setValue (key, value);
    }

    ~ScopedUserSettings()
    {
        if (existed)
            file.replaceWithData (original.getData(), original.getSize());
        else
            file.deleteFile();
    }

    ScopedUserSettings (const ScopedUserSettings&) = delete;
    ScopedUserSettings& operator= (const ScopedUserSettings&) = delete;

private:
    juce::File file;
    bool existed;
    juce::MemoryBlock original;
};
} // namespace testsupport
