#pragma once

#include "platform/ara/ARAFactoryConfiguration.h"
#include "platform/ara/ARAHostInterfaces.h"

#include <functional>
#include <memory>

namespace ara
{
class ARADocumentControllerSpecialisation;
class DocumentController;
struct ARADocumentProperties;

/** The plug-in's ARA factory: its configuration and the way it makes and destroys document
    controllers for a host. Message thread.
*/
class PlugInEntry
{
public:
    using CreateSpecialisation = std::function<std::unique_ptr<ARADocumentControllerSpecialisation> (
        const PlugInEntry*, const ARADocumentControllerHostInstance*)>;

    PlugInEntry (ARAFactoryConfiguration configuration, CreateSpecialisation createSpecialisation);

    /** An entry whose controllers are Specialisation objects, built from (entry, instance). */
    template <typename Specialisation>
    static PlugInEntry forSpecialisation (ARAFactoryConfiguration configuration)
    {
        return { std::move (configuration), [] (const PlugInEntry* entry, const ARADocumentControllerHostInstance* instance)
                 { return std::make_unique<Specialisation> (entry, instance); } };
    }

    const ARAFactoryConfiguration& getFactoryConfiguration() const noexcept { return configuration; }

    /** Makes a specialisation and its document; the host owns the result until it calls
        destroyDocumentController. Null when the specialisation could not be made. */
    DocumentController* createDocumentController (const ARADocumentControllerHostInstance* instance,
                                                  const ARADocumentProperties& documentProperties) const;

    /** Announces the document's end and deletes the specialisation that owns the controller. */
    void destroyDocumentController (DocumentController* controller) const;

private:
    ARAFactoryConfiguration configuration;
    CreateSpecialisation create;
};
} // namespace ara
