/*
 * Stores only the document and host reference; every other member keeps its default.
 */
#include "platform/ara/ARAAudioSource.h"

namespace ara
{
ARAAudioSource::ARAAudioSource (ARADocument* doc, ARAHostRef ref)
    : document (doc), hostRef (ref)
{
}
} // namespace ara
