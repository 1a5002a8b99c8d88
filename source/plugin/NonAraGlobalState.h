#pragma once

#include "plugin/GlobalState.h"

#include <memory>

/** The document of a plug-in instance that no ARA document is bound to: the global
    state of the capture workflow. Owned by the processor. Message thread only.
*/
class NonAraGlobalState : public GlobalState
{
public:
    static std::unique_ptr<NonAraGlobalState> create();

private:
    NonAraGlobalState() = default;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonAraGlobalState)
};
