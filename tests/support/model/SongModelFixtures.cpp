/*
 * Builds song-model test inputs: snapshots placed at bar starts, a two-snapshot host recording,
 * beat-number lists, and a state block written field by field in the stored byte order.
 * MidiExportFixture gives each test its own folder, made in SetUp and deleted in TearDown.
 * readWithMido runs a Python script on an exported file and parses what it prints as JSON; any
 * failure becomes a test failure.
 */
#include "support/model/SongModelFixtures.h"
#include "support/TestPaths.h"

namespace testsupport
{
TransportSnapshot snapshotAtBarStart (double timeSeconds, double ppqBarStart, double bpm,
                                      int numerator, int denominator, int barNumber)
{
    TransportSnapshot snapshot;
    snapshot.timeSeconds = timeSeconds;
    snapshot.ppqPosition = ppqBarStart;
    snapshot.ppqLastBarStart = ppqBarStart;
    snapshot.bpm = bpm;
    snapshot.numerator = numerator;
    snapshot.denominator = denominator;
    snapshot.barNumber = barNumber;
    return snapshot;
}

std::vector<TransportSnapshot> ardourSnapshots()
{
    // At 120 bpm a quarter lasts 0.5 s, so -0.074 quarters at 0 s puts quarter 0 at 0.037 s, while
    // the reported bar start of 4.0 is a bar ahead.
    auto start = snapshotAtBarStart (0.0, 4.0, 120.0, 4, 4, 2);
    start.ppqPosition = -0.074;
    // 2.011 s at two quarters per second gives 4.022 quarters, and the reported bar start of 8.0
    // again lies one 4/4 bar ahead.
    auto secondBar = snapshotAtBarStart (2.011, 8.0, 120.0, 4, 4, 3);
    secondBar.ppqPosition = 4.022;
    return { start, secondBar };
}

std::vector<int> beatNumbersOf (const std::vector<BeatMarker>& markers)
{
    std::vector<int> numbers;

    for (const auto& m : markers)
        numbers.push_back (m.beatNumber);

    return numbers;
}

namespace
{
void writeKey (juce::MemoryOutputStream& out, const KeySignatureEntry& key)
{
    out.writeDouble (key.time);
    // Each name is written with its terminating NUL (size + 1 bytes), so a reader finds its end at
    // the zero byte.
    out.write (key.rootName.c_str(), key.rootName.size() + 1);
    out.write (key.keyName.c_str(), key.keyName.size() + 1);
    out.writeInt (key.usesFlats);
}
} // namespace

juce::MemoryBlock makeSongStateBlock (int version, int ticksPerQuarter, const KeySignatureEntry& currentKey,
                                      const std::vector<KeySignatureEntry>& keys,
                                      const std::vector<TransportSnapshot>& snapshots)
{
    juce::MemoryOutputStream out;
    // Order: version, ticks, current key, a key count then the keys, and a snapshot count then the
    // snapshots.
    out.writeInt (version);
    out.writeInt (ticksPerQuarter);
    writeKey (out, currentKey);
    out.writeInt ((int) keys.size());

    for (const auto& key : keys)
        writeKey (out, key);

    out.writeInt ((int) snapshots.size());

    for (const auto& s : snapshots)
    {
        out.writeDouble (s.timeSeconds);
        out.writeDouble (s.ppqPosition);
        out.writeDouble (s.ppqLastBarStart);
        // The bar number sits between the last bar start and the tempo, not in the struct's order;
        // the reader depends on this order.
        out.writeInt (s.barNumber);
        out.writeDouble (s.bpm);
        out.writeInt (s.numerator);
        out.writeInt (s.denominator);
    }

    return out.getMemoryBlock();
}
void MidiExportFixture::SetUp()
{
    // Under the test run's own HOME: the system temporary folder is shared by test
    // processes running in parallel, which would pick the same name.
    folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("zerno-midi", "");
    // If the folder cannot be made, the test stops here.
    ASSERT_TRUE (folder.createDirectory());
}

void MidiExportFixture::TearDown()
{
    folder.deleteRecursively();
}

juce::var readWithMido (const juce::File& midiFile)
{
    juce::ChildProcess python;
    const auto script = testsupport::sourceDirectory().getChildFile ("tests/model/midi_file_to_json.py");

    if (! python.start (juce::StringArray { "/usr/bin/python3", script.getFullPathName(), midiFile.getFullPathName() }))
    {
        ADD_FAILURE() << "cannot start /usr/bin/python3";
        return {};
    }

    // This waits for the script to finish, so the exit code read next is final.
    const auto output = python.readAllProcessOutput();

    if (python.getExitCode() != 0)
    {
        ADD_FAILURE() << "mido could not read the file: " << output;
        return {};
    }

    // Text that is not JSON parses to a void var.
    return juce::JSON::parse (output);
}
} // namespace testsupport
