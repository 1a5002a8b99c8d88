#pragma once

#include <cstdint>
#include <map>
#include <string>

/** The defaults an analysis algorithm gives a track. The pitch model reads only
    sensitivity and showPitchbends; the other fields travel with the profile.
*/
struct PitchProfile
{
    std::string modelName;
    std::int32_t minPitch = 21;
    std::int32_t maxPitch = 127;
    bool profileFlag = false;
    bool showPitchbends = false;
    float sensitivity = 0.6f;
    float frameThreshold = 0.3f;
    float extraFloat = -2.0f;
    std::int32_t extraInt = 5;
};

/** Profiles by lower-case algorithm name. */
using PitchProfileMap = std::map<std::string, PitchProfile>;
