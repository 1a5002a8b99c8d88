/*
 * Stores only the owning document and the host's reference; every other field starts at its
 * default.
 */
#include "platform/ara/ARAMusicalContext.h"

namespace ara
{
ARAMusicalContext::ARAMusicalContext (ARADocument* doc, ARAHostRef ref)
    : document (doc), hostRef (ref)
{
}
} // namespace ara
