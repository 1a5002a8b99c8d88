/*
 * Checks three ARA parts of the plug-in against a simulated host. Region keys join the audio
 * modification's id and the region's start, which is kept until re-keyed. The note content reader
 * shifts analysed notes from source time into playback time and filters them by the host's range.
 * The editor renderer plays the controller's keyboard only when the keyboard's sequence is the
 * sequence of one of its regions, and only while the processing lock can be read.
 */
#include "plugin/ara/RegionKeyRegistry.h"
#include "plugin/ara/ZernoAraEditorRenderer.h"
#include "plugin/ara/ZernoAraNoteContentReader.h"

#include "support/AudioProbe.h"
#include "support/PlaybackFixtures.h"
#include "support/TestAudio.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <thread>

using namespace ara;

namespace
{
/** A test controller whose editor renderers are the plug-in's, on a lock the test holds. */
class KeyboardController : public RecordingDocumentController, public ProcessingLockInterface
{
public:
    using RecordingDocumentController::RecordingDocumentController;

    // A try-read on the lock below, so a thread holding its write side makes the renderer's try
    // fail and the block stay silent.
    TryReadWriteLock::ScopedTryRead getProcessingLock() override { return TryReadWriteLock::ScopedTryRead (lock); }

    TryReadWriteLock lock;
    juce::MidiKeyboardState keyboard;
    // The sequence the keyboard plays for; while it is null no renderer plays it.
    std::atomic<ARARegionSequence*> keyboardSequence { nullptr };
    testplayback::PianoFactory piano;

protected:
    std::unique_ptr<ARAEditorRenderer> doCreateEditorRenderer() override
    {
        // Passes itself as the processing lock interface, so the renderer reads the lock this test
        // holds.
        return std::make_unique<ZernoAraEditorRenderer> (getDocumentController(), *this, keyboard, keyboardSequence, piano.factory);
    }
};

struct KeyboardDocument
{
    PlugInEntry entry = PlugInEntry::forSpecialisation<KeyboardController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    ARARegionSequence* sequence = host.addRegionSequence ("Keys");
    ARARegionSequence* other = host.addRegionSequence ("Other");
    // 4800 silent samples at 48 kHz are a 0.1 s source; "m-7" is the modification's id that opens
    // every key below.
    ARAAudioModification* modification = host.addAudioModification (host.addAudioSource (testsupport::silentAudio (4800), 48000.0), { {}, "m-7" });
    KeyboardController& controller() { return host.getSpecialisation<KeyboardController>(); }
};

using testara::Instance;
using testara::playingAt;
} // namespace

TEST (RegionKeyRegistry, KeyIsModificationIdAndStartToTheHundredthWhateverTheLocale)
{
    KeyboardDocument document;
    auto* region = document.host.addPlaybackRegion (document.modification, document.sequence, 12.5, 1.0);
    RegionKeyRegistry registry;

    const std::string previousLocale = std::setlocale (LC_NUMERIC, nullptr);
    // A locale whose decimal sign is a comma; the expected keys still use a point.
    std::setlocale (LC_NUMERIC, "de_DE.UTF-8");
    // Start 12.5 gives "12.50", and 3.14159 rounds to "3.14": two decimals, always.
    EXPECT_EQ (registry.getOrCreateKey (region), "m-7~12.50");
    EXPECT_EQ (RegionKeyRegistry::makeRegionKey (region, 0.0), "m-7~0.00");
    EXPECT_EQ (RegionKeyRegistry::makeRegionKey (region, 3.14159), "m-7~3.14");
    std::setlocale (LC_NUMERIC, previousLocale.c_str());

    // The key stays until the region is re-keyed, even when its start changed meanwhile.
    document.host.updatePlaybackRegion (region, [] (auto& p) { p.startInPlaybackTime = 20.0; });
    // The key is cached, so moving the start to 20 s leaves it unchanged.
    EXPECT_EQ (registry.getOrCreateKey (region), "m-7~12.50");
    EXPECT_EQ (registry.rekey (region, 3.14159), "m-7~3.14");
    ASSERT_NE (registry.find (region), nullptr);
    EXPECT_EQ (*registry.find (region), "m-7~3.14");
    EXPECT_TRUE (registry.remove (region));
    // A second remove finds nothing and reports false.
    EXPECT_FALSE (registry.remove (region));
    EXPECT_EQ (registry.find (region), nullptr);
}

TEST (ZernoAraNoteContentReader, NotesInPlaybackTimeFilteredByTheHostsRange)
{
    auto record = std::make_shared<AAudioToPitch::OutputResults>();
    record->notes = testplayback::makeNoteList ({ { 0.5f, 1.0f, 60, 0.8f }, { 1.5f, 2.5f, 69 }, { 2.0f, 2.2f, 81 } });

    // Source time 0 plays at 10 s of the song: the notes come 10 s later.
    const ARAContentTimeRange range { 11.0, 1.0 };
    // With offset 10 the notes span 10.5–11, 11.5–12.5 and 12–12.2 s; in range 11–12 s only pitch
    // 69 overlaps, since 60 ends at 11 and 81 starts at 12.
    ZernoAraNoteContentReader inRange (record, &range, 10.0);
    ASSERT_EQ (inRange.getEventCount(), 1);
    const auto& note = *static_cast<const ARAContentNote*> (inRange.getDataForEvent (0));
    EXPECT_EQ (note.pitchNumber, 69);
    // Pitch 69 is 440 Hz, 60 is about 261.63 Hz and 81 is 880 Hz.
    EXPECT_FLOAT_EQ (note.frequency, 440.0f);
    EXPECT_DOUBLE_EQ (note.startPosition, 11.5);
    EXPECT_DOUBLE_EQ (note.noteDuration, 1.0);

    // Without a range every note is kept, still shifted by 10 s.
    ZernoAraNoteContentReader all (record, nullptr, 10.0);
    ASSERT_EQ (all.getEventCount(), 3);
    const auto& first = *static_cast<const ARAContentNote*> (all.getDataForEvent (0));
    EXPECT_NEAR (first.frequency, 261.63f, 0.01f);
    EXPECT_FLOAT_EQ (first.volume, 0.8f);
    EXPECT_DOUBLE_EQ (first.startPosition, 10.5);
    // Notes carry no attack, and the signal lasts as long as the note.
    EXPECT_DOUBLE_EQ (first.attackDuration, 0.0);
    EXPECT_DOUBLE_EQ (first.noteDuration, 0.5);
    EXPECT_DOUBLE_EQ (first.signalDuration, 0.5);
    EXPECT_FLOAT_EQ (static_cast<const ARAContentNote*> (all.getDataForEvent (2))->frequency, 880.0f);
}

TEST (ZernoAraEditorRenderer, PlaysTheKeyboardOnlyForItsOwnSequenceAndNotWhileTheHostEdits)
{
    KeyboardDocument document;
    auto& controller = document.controller();
    auto* region = document.host.addPlaybackRegion (document.modification, document.sequence, 0.0, 0.1);
    Instance instance;
    ASSERT_TRUE (document.host.bind (instance, PlugInInstanceRole::editorRenderer));
    ASSERT_TRUE (document.host.addToEditorRenderer (instance, region));
    document.host.prepare (instance, 48000.0, 256, 2);

    const auto render = [&]
    {
        // 4096 samples, where 256 were announced at prepare.
        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        // A host may hand in more samples than it announced: rendered in pieces.
        document.host.process (instance, buffer, playingAt (0));
        return AudioProbe::rms (buffer, 1, 2048, 2048);
    };

    controller.keyboard.noteOn (1, 60, 0.9f);
    EXPECT_EQ (render(), 0.0) << "no keyboard sequence";

    controller.keyboardSequence = document.other;
    // A sequence with no region in this renderer.
    EXPECT_EQ (render(), 0.0) << "another renderer's sequence";

    controller.keyboardSequence = document.sequence;
    {
        // The message thread holds the write side while the host edits.
        juce::WaitableEvent locked, done;
        // Holds the write side until told to stop; waiting for the signal makes the render run
        // while the lock is held.
        std::thread editor ([&] { controller.lock.enterWrite(); locked.signal(); done.wait(); controller.lock.exitWrite(); });
        locked.wait();
        EXPECT_EQ (render(), 0.0) << "lock held for an edit";
        done.signal();
        editor.join();
    }
    // Once the lock is free and the sequence matches, the held note sounds.
    EXPECT_GT (render(), 0.001) << "the sequence of its region";

    document.host.release (instance);
}
