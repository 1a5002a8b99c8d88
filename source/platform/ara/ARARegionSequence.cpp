/*
 * Stores only the owning document and the host's reference; every other field starts at its
 * default.
 */
#include "platform/ara/ARARegionSequence.h"

namespace ara
{
ARARegionSequence::ARARegionSequence (ARADocument* doc, ARAHostRef ref)
    : document (doc), hostRef (ref)
{
}
} // namespace ara
