// The ARA document controller's archive: what it stores in and restores from the host's
// project (the format is described in AraDocumentArchive.h).

#include "plugin/ara/ZernoDocumentController.h"

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "plugin/logging/Logging.h"
#include "plugin/state/AraDocumentArchive.h"
#include "plugin/state/PitchDataRecord.h"

#include <set>

namespace
{
std::vector<ara::ARAAudioModification*> modificationsToStore (const ara::ARADocument& document, const ara::ARAStoreObjectsFilter* filter)
{
    if (filter != nullptr)
        return filter->getAudioModificationsToStore();

    std::vector<ara::ARAAudioModification*> modifications;

    for (const auto* source : document.getAudioSources())
        for (auto* modification : source->getAudioModifications())
            modifications.push_back (modification);

    return modifications;
}
} // namespace

bool ZernoDocumentController::writeDocumentArchive (juce::OutputStream& output, const ara::ARAStoreObjectsFilter* filter)
{
    auto* controller = getDocumentController();
    const auto written = [&]
    {
        if (! output.writeInt (AraDocumentArchive::currentVersion))
            return false;

        if (filter == nullptr || filter->shouldStoreDocumentData())
            if (! output.writeInt (1) || ! output.writeString (AraDocumentArchive::groupTreeText (getPitchModel().getGroupTree())))
                return false;

        const auto modifications = modificationsToStore (*getDocument(), filter);
        // Regions of one key on one track share their layer, which is written once: a
        // reader takes a second entry of it for damage.
        std::set<std::string> layersWritten;

        if (! output.writeInt64 ((juce::int64) modifications.size()))
            return false;

        for (size_t i = 0; i < modifications.size(); ++i)
        {
            const auto* modification = modifications[i];
            std::vector<std::pair<const ara::ARAPlaybackRegion*, std::shared_ptr<AAudioToPitch::OutputResults>>> analysed;

            for (const auto* region : modification->getPlaybackRegions())
                if (auto record = getRegionResults (region); record != nullptr && layersWritten.insert (getRegionGroupKey (region)).second)
                    analysed.emplace_back (region, std::move (record));

            if (! output.writeString (modification->getPersistentID())
                || ! output.writeString (modification->getAudioSource()->getPersistentID())
                || ! output.writeInt ((int) analysed.size()))
                return false;

            for (const auto& [region, record] : analysed)
            {
                if (! output.writeString (region->getName().value_or ("no name"))
                    || ! output.writeString (getRegionKey (region))
                    || ! output.writeString (region->getRegionSequence()->getName().value_or ("no name")))
                    return false;

                if (! writePitchDataRecord (output, record))
                {
                    logLine ("ERROR Writing ARA to persist data!");
                    return false;
                }
            }

            controller->notifyArchivingProgress ((float) i / (float) modifications.size());
        }

        return true;
    }();

    controller->notifyArchivingProgress (1.0f);
    return written;
}

bool ZernoDocumentController::readDocumentArchive (juce::InputStream& input, const ara::ARARestoreObjectsFilter* filter)
{
    auto* controller = getDocumentController();
    AraDocumentArchive::ReadCallbacks callbacks;
    callbacks.groupTree = [this] (const juce::ValueTree& tree) { getPitchModel().restoreFromTree (tree); };
    // A key names one layer of a track: a later entry of it would silently replace the first
    // one's record. The first is kept, as the plug-in state keeps the first of a clip named twice.
    std::set<juce::String> layersRead;
    callbacks.region = [this, &layersRead] (AraDocumentArchive::RegionRecord region)
    {
        const auto track = PitchModel::stripKeySeparator (region.sequenceName);

        if (! layersRead.insert (track + "|" + region.regionKey).second)
        {
            logLine ("ERROR Reading ARA saved data: region \"" + region.regionKey + "\" of track \"" + track
                     + "\" ignored, the archive names it before");
            return;
        }

        storeRegionNoteLayer (region.regionKey, track, std::move (region.record));
    };
    callbacks.progress = [controller] (float progress) { controller->notifyUnarchivingProgress (progress); };

    const auto complete = AraDocumentArchive::read (input, filter == nullptr || filter->shouldRestoreDocumentData(), callbacks);
    controller->notifyUnarchivingProgress (1.0f);
    return complete;
}

bool ZernoDocumentController::doStoreObjectsToStream (ara::ARAOutputStream& output, const ara::ARAStoreObjectsFilter* filter)
{
    return writeDocumentArchive (output, filter);
}

bool ZernoDocumentController::doRestoreObjectsFromStream (ara::ARAInputStream& input, const ara::ARARestoreObjectsFilter* filter)
{
    // The host hears of a damaged archive; what could be read is kept.
    return readDocumentArchive (input, filter);
}
