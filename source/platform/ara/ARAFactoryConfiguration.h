#pragma once

#include "platform/ara/ARATypes.h"

#include <vector>

namespace ara
{
/** What the plug-in's ARA factory publishes to hosts. Kept as data, since no real host can
    bind to this build. */
struct ARAFactoryConfiguration
{
    juce::int32 lowestSupportedApiGeneration = 3;
    juce::int32 highestSupportedApiGeneration = 5;
    juce::String factoryID;
    juce::String plugInName;
    juce::String manufacturerName;
    juce::String informationURL;
    juce::String version;
    juce::String documentArchiveID;
    juce::StringArray compatibleDocumentArchiveIDs;
    std::vector<ARAContentType> analyzeableContentTypes;
    ARAPlaybackTransformationFlags supportedPlaybackTransformationFlags = noPlaybackTransformations;
    bool supportsStoringAudioFileChunks = false;

    /** The content types of the framework's table (allContentTypes) whose bits are set. */
    static std::vector<ARAContentType> contentTypesForMask (juce::uint32 mask)
    {
        std::vector<ARAContentType> types;

        for (size_t i = 0; i < allContentTypes.size(); ++i)
            if ((mask & (1u << i)) != 0)
                types.push_back (allContentTypes[i]);

        return types;
    }

    bool isCompatibleDocumentArchiveID (const juce::String& archiveID) const
    {
        return archiveID == documentArchiveID || compatibleDocumentArchiveIDs.contains (archiveID);
    }
};
} // namespace ara
