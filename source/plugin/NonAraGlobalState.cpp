/*
 * Builds the non-ARA global state behind a private constructor.
 */
#include "plugin/NonAraGlobalState.h"

std::unique_ptr<NonAraGlobalState> NonAraGlobalState::create()
{
    // Plain new is used because make_unique cannot reach the private constructor.
    return std::unique_ptr<NonAraGlobalState> (new NonAraGlobalState());
}
