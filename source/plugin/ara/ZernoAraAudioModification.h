#pragma once

#include "platform/ara/ARAAudioModification.h"

/** The document controller's audio modification (also for the host's copies of one): the
    framework's, with no behaviour of its own. */
class ZernoAraAudioModification : public ara::ARAAudioModification
{
public:
    using ara::ARAAudioModification::ARAAudioModification;
};
