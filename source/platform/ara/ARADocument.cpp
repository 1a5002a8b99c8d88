/*
 * Stores the controller that created the document, for getDocumentController.
 */
#include "platform/ara/ARADocument.h"

namespace ara
{
ARADocument::ARADocument (DocumentController* controller)
    : documentController (controller)
{
}
} // namespace ara
