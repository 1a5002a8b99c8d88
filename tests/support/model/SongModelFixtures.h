#pragma once

#include "model/SongDataModel.h"
#include "model/TransportSnapshot.h"

#include <gmock/gmock.h>

#include <vector>

namespace testsupport
{
/** A snapshot taken exactly at the start of a bar (bar start = its time). */
TransportSnapshot snapshotAtBarStart (double timeSeconds, double ppqBarStart, double bpm,
                                      int numerator, int denominator, int barNumber);

/** A song-model state block in the stored layout, written field by field here (not by
    the model) so tests check the layout as well as the reader. */
juce::MemoryBlock makeSongStateBlock (int version, int ticksPerQuarter, const KeySignatureEntry& currentKey,
                                      const std::vector<KeySignatureEntry>& keys,
                                      const std::vector<TransportSnapshot>& snapshots);

class MockSongListener : public SongDataModel::Listener
{
public:
    MOCK_METHOD (void, songTimelineChanged, (), (override));
    MOCK_METHOD (void, songDataChanged, (), (override));
    MOCK_METHOD (void, keySignaturesChanged, (), (override));
};
} // namespace testsupport
