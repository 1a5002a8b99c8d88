#pragma once

#include "platform/ara/ARAAudioSource.h"

/** The document controller's audio source: the framework's, with no behaviour of its own. */
class ZernoAraAudioSource : public ara::ARAAudioSource
{
public:
    using ara::ARAAudioSource::ARAAudioSource;
};
