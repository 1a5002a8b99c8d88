#pragma once

#include "analysis/pitchmodel/PitchModel.h"

/** The index of a track's pitch group: the track name with every "|" removed, looked
    up afresh so that renamed or removed tracks are followed; -1 when there is none.
    Message thread.
*/
inline int findTrackGroupIndex (const PitchModel& pitchModel, const juce::String& trackName)
{
    auto groupName = PitchModel::stripKeySeparator (trackName);
    return pitchModel.findGroupIndex (groupName);
}
