#pragma once

#include "model/SongDataModel.h"
#include "model/TransportSnapshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace testsupport
{
/** A snapshot taken exactly at the start of a bar (bar start = its time). */
TransportSnapshot snapshotAtBarStart (double timeSeconds, double ppqBarStart, double bpm,
                                      int numerator, int denominator, int barNumber);

/** Debian's Ardour 7 as its transport snapshots recorded it, playing 120 bpm 4/4 from its
    start: the last bar start it reports lies one bar ahead of the position (bar 1 starts at
    quarter 4), and the renderer numbered the bars from those starts. At 0.000 s the position
    is -0.074 quarters, so quarter 0 lies at 0.037 s on the host's clock. */
std::vector<TransportSnapshot> ardourSnapshots();

/** The beat numbers of markers in order (1 = a bar's first beat). */
std::vector<int> beatNumbersOf (const std::vector<BeatMarker>& markers);

/** A song-model state block in the stored layout, written field by field here (not by
    the model) so tests check the layout as well as the reader. */
juce::MemoryBlock makeSongStateBlock (int version, int ticksPerQuarter, const KeySignatureEntry& currentKey,
                                      const std::vector<KeySignatureEntry>& keys,
                                      const std::vector<TransportSnapshot>& snapshots);

/** A fixture with a fresh folder for written files, removed after each test. */
class MidiExportFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** The file the tests export to. */
    juce::File exportFile() const { return folder.getChildFile ("export.mid"); }

    juce::File folder;
};

/** A MIDI file as read by mido (run with the system's Python 3), as JSON: type,
    ticks_per_beat and tracks of messages with absolute ticks. A failed run adds a test
    failure and gives a void var. */
juce::var readWithMido (const juce::File& midiFile);

class MockSongListener : public SongDataModel::Listener
{
public:
    MOCK_METHOD (void, songTimelineChanged, (), (override));
    MOCK_METHOD (void, songDataChanged, (), (override));
    MOCK_METHOD (void, keySignaturesChanged, (), (override));
};
} // namespace testsupport
