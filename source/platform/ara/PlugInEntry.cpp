/*
 * Makes and destroys document controllers for the host. Each controller comes from a
 * specialisation built by the stored factory function. The host holds only the controller pointer
 * in between. Destruction gets the specialisation back from the controller and deletes it.
 */
#include "platform/ara/PlugInEntry.h"

#include "platform/ara/ARADocument.h"
#include "platform/ara/ARADocumentControllerSpecialisation.h"

namespace ara
{
PlugInEntry::PlugInEntry (ARAFactoryConfiguration factoryConfiguration, CreateSpecialisation createSpecialisation)
    : configuration (std::move (factoryConfiguration)), create (std::move (createSpecialisation))
{
}

DocumentController* PlugInEntry::createDocumentController (const ARADocumentControllerHostInstance* instance,
                                                           const ARADocumentProperties& documentProperties) const
{
    auto specialisation = create (this, instance);

    if (specialisation == nullptr)
        return nullptr;

    auto* controller = specialisation->getDocumentController();
    // The document is created while the unique_ptr still owns the specialisation, so a throw here
    // still deletes it.
    controller->createDocument (documentProperties);
    specialisation.release(); // ownership passes to the host until destroyDocumentController
    return controller;
}

void PlugInEntry::destroyDocumentController (DocumentController* controller) const
{
    if (controller == nullptr)
        return;

    controller->destroyDocument();
    // This unique_ptr deletes the specialisation when the function ends, after destroyDocument has
    // run on the still-living controller.
    std::unique_ptr<ARADocumentControllerSpecialisation> owner (controller->getSpecialisation());
}
} // namespace ara
