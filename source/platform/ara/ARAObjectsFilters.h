#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

namespace ara
{
/** What a host's partial store asks for. A store without a filter means everything. */
class ARAStoreObjectsFilter
{
public:
    ARAStoreObjectsFilter (bool storeDocumentData, std::vector<ARAAudioModification*> audioModificationsToStore)
        : documentData (storeDocumentData), audioModifications (std::move (audioModificationsToStore)) {}

    bool shouldStoreDocumentData() const noexcept { return documentData; }

    /** The audio modifications to store, in the host's order. */
    template <typename T = ARAAudioModification>
    decltype(auto) getAudioModificationsToStore() const { return detail::castList<T> (audioModifications); }

private:
    bool documentData;
    std::vector<ARAAudioModification*> audioModifications;
};

/** What a host's partial restore asks for. A restore without a filter means everything. */
class ARARestoreObjectsFilter
{
public:
    explicit ARARestoreObjectsFilter (bool restoreDocumentData) : documentData (restoreDocumentData) {}

    bool shouldRestoreDocumentData() const noexcept { return documentData; }

private:
    bool documentData;
};
} // namespace ara
