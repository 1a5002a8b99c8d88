/*
 * Exercises the plug-in processor through the calls a host makes: fixed metadata, bus layouts, the
 * hidden state_dirty parameter, audio passing through and the on-screen keyboard, capture,
 * allocation-free blocks, and the saved state in both its text-plus-document form and its
 * binary-XML form. Most tests start from PreparedProcessor or a bare ZernoPluginProcessor, drive
 * processBlock or setStateInformation, and compare what comes back. Saved bytes come from stateOf,
 * and some expected bytes are built by hand with StateWriter in the same order the processor
 * writes them. The document exists only after prepareToPlay or a non-ARA restore, and each
 * TransportPlayHead is cleared with setPlayHead (nullptr) before it goes out of scope, so the
 * processor never holds a pointer to it once it is gone.
 */
#include "plugin/processor/PluginProcessor.h"

#include "model/Identifiers.h"
#include "plugin/state/TrackSettingsRecord.h"
#include "support/AllocationCounter.h"
#include "support/PlaybackFixtures.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"
#include "support/TransportPlayHead.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/DirtyCounter.h"
#include "support/plugin/NonAraFixtures.h"
#include "support/plugin/StateRoundTrip.h"

#include <gtest/gtest.h>

namespace
{
using namespace testnonara;

// A track holding two entries of the clip a.wav, both at 0-2 s, the first of source 0-2 s,
// the second of source 0-5 s.
const char* const clipNamedTwice = "tests/fuzz/seeds/plugin_state_fuzzer/one-clip-named-twice.bin";

// Sets every sample of every channel to one value, so a later min/max check can tell untouched
// input from processed output.
void fill (juce::AudioBuffer<float>& buffer, float value)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
}

// A bare instance is enough here: none of these answers needs prepareToPlay or a document.
TEST (ZernoPluginProcessor, HostFacingAnswers)
{
    ZernoPluginProcessor p;
    EXPECT_EQ (p.getName(), "Zerno");
    EXPECT_EQ (p.getNumPrograms(), 0);
    EXPECT_EQ (p.getProgramName (0), "None");
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);

    using Set = juce::AudioChannelSet;
    // Builds a layout of one input bus and one output bus; only matching mono or stereo pairs are
    // expected to pass, so a mono-to-stereo pair and a three-channel LCR pair are both refused.
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::createLCR(), Set::createLCR())));

    // The hidden parameter alternates, so every call is a change the host sees.
    auto* dirty = p.getParameters()[0];
    // Index 0 is the hidden parameter; its ID is the same name as the state_dirty property that
    // the state tests write and read back.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (dirty)->getParameterID(), "state_dirty");
    EXPECT_TRUE (dirty->isMetaParameter());

    // Starting from 0, each markStateDirty flips the value, giving 1, then 0, then 1.
    for (const auto expected : { 1.0f, 0.0f, 1.0f })
    {
        p.markStateDirty();
        EXPECT_EQ (dirty->getValue(), expected);
    }

    juce::AudioProcessor::TrackProperties track;
    track.name = "Piano";
    track.colour = juce::Colours::red;
    p.updateTrackProperties (track);
    EXPECT_EQ (p.getHostTrackName(), juce::String ("Piano"));
    // An empty TrackProperties clears both the name and the colour, so neither optional keeps the
    // last values the host sent.
    p.updateTrackProperties ({});
    EXPECT_FALSE (p.getHostTrackName().has_value());
    EXPECT_FALSE (p.getHostTrackColour().has_value());
}

TEST (ZernoPluginProcessor, TheHiddenParameterComesBackWithTheStateWithoutTellingTheHost)
{
    // The same tree in both forms the processor writes: text with the document block, and
    // the framework's binary XML of an ARA host.
    const auto binaryOf = [] (const juce::MemoryBlock& textState)
    {
        // fromUTF8 without a length reads only up to the zero byte that ends the XML text, so only
        // the tree is re-encoded as binary and the document block after it is dropped.
        const auto tree = juce::ValueTree::fromXml (juce::String::fromUTF8 (static_cast<const char*> (textState.getData())));
        juce::MemoryBlock binary;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), binary);
        return binary;
    };

    for (const auto binary : { false, true })
    {
        SCOPED_TRACE (binary ? "binary XML" : "text and document");
        ZernoPluginProcessor p;
        p.prepareToPlay (48000.0, 512);
        auto& dirty = *p.getParameters()[0];

        // 0.37 checks that the exact value comes back, not one snapped to 0 or 1.
        for (const auto saved : { 1.0f, 0.0f, 0.37f })
        {
            dirty.setValue (saved);
            const auto textState = stateOf (p);
            const auto state = binary ? binaryOf (textState) : textState;

            // Moves the parameter away from the saved value, so the restore has to put it back.
            dirty.setValue (0.81f);
            // Counts parameter notifications during the restore only; the value must change while
            // the count stays at 0.
            testsupport::DirtyCounter changes;
            p.addListener (&changes);
            p.setStateInformation (state.getData(), (int) state.getSize());
            p.removeListener (&changes);

            EXPECT_EQ (dirty.getValue(), saved);
            EXPECT_EQ (changes.count, 0) << "opening a project does not make it changed";
        }

        // A state without the value, or with one that is no number, leaves it alone.
        juce::ValueTree old (IDs::pluginState);
        // A valid tree holding only its ui child, so the restore reads a usable state whose
        // state_dirty is missing or is not a number.
        old.appendChild (juce::ValueTree (IDs::ui), nullptr);

        // The empty string means the property is not written at all; "nan" and "inf" are written
        // but are not finite, and all three cases must leave 0.81 in place.
        for (const juce::String stored : { "", "nan", "inf" })
        {
            auto tree = old.createCopy();

            if (stored.isNotEmpty())
                tree.setProperty (IDs::state_dirty, stored, nullptr);

            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), state);
            dirty.setValue (0.81f);
            p.setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_EQ (dirty.getValue(), 0.81f) << stored;
        }
    }
}

TEST (ZernoPluginProcessor, SilentUntilTheDocumentExistsThenPassesAudioWhileStoppedWithTheKeyboardAdded)
{
    ZernoPluginProcessor p;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Before prepareToPlay there is no global state, and the block must come out cleared rather
    // than still holding the 0.5 input.
    fill (buffer, 0.5f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "before any global state: silence, never raw input";

    // Without a play head (a host that gives none): stopped, input passes unchanged.
    p.prepareToPlay (48000.0, 512);
    // prepareToPlay is what creates the non-ARA document and its renderer.
    ASSERT_NE (p.getNonAraGlobalState(), nullptr);
    ASSERT_NE (p.getNonAraRenderer(), nullptr);
    fill (buffer, 0.5f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.findMinMax (0, 0, 512), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (buffer.findMinMax (1, 0, 512), juce::Range<float> (0.5f, 0.5f));

    // A key held on the on-screen keyboard sounds on every channel.
    p.getNonAraGlobalState()->getKeyboardState().noteOn (1, 69, 1.0f);
    // Each block is cleared before processing, so any level measured in it comes from the held
    // key.
    juce::AudioBuffer<float> block (2, 512);
    float level[2] = {};

    // Twenty blocks of 512 samples give the voice time to sound; the peak of each channel over all
    // of them is kept.
    for (int i = 0; i < 20; ++i)
    {
        block.clear();
        p.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            level[c] = std::max (level[c], block.getMagnitude (c, 0, 512));
    }

    EXPECT_GT (level[0], 0.01f);
    EXPECT_GT (level[1], 0.01f);
}

TEST (ZernoPluginProcessor, CaptureLeavesTheHostAudioUnchangedWhateverTheTrackGain)
{
    PreparedProcessor fixture;
    auto& p = fixture.processor;
    // Sets the group's audio play volume to 0 and pushes the group's settings to the MIDI
    // renderer, so the next block plays the host audio at zero gain.
    fixture.model().setAudioPlayVol (fixture.groupIndex(), 0.0f);
    fixture.renderer().getMidiRenderer().syncGroupSettings ("Capture");

    testsupport::TransportPlayHead transport;
    p.setPlayHead (&transport);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Playing, not capturing: the track's gain of 0 silences the host audio.
    fill (buffer, 0.25f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    const auto clip = fixture.state().getClipFile ("gain.wav");
    clip.getParentDirectory().createDirectory();
    // The clip's folder is created before startCapture, so the capture has somewhere to write its
    // file.
    p.startCapture (clip);

    // The transport advances by 512 before each captured block, so the first captured sample is at
    // 512; startSeconds is therefore 512 / 48000, and four blocks give a length of 4 × 512 /
    // 48000.
    for (int i = 0; i < 4; ++i)
    {
        transport.advance (512);
        fill (buffer, 0.25f);
        p.processBlock (buffer, midi);
        // While capturing, the input comes out unchanged even though the track gain is 0.
        EXPECT_EQ (buffer.findMinMax (0, 0, 512), juce::Range<float> (0.25f, 0.25f));
    }

    const auto result = p.stopCapture();
    EXPECT_TRUE (juce::File (result.filePath).existsAsFile());
    EXPECT_NEAR (result.startSeconds, 512.0 / 48000.0, 1e-9);
    EXPECT_NEAR (result.lengthSeconds, 4 * 512.0 / 48000.0, 1e-9);
    p.setPlayHead (nullptr);

    // An instance that was never prepared has no capture to stop: the result has an empty path and
    // a start of -1.
    ZernoPluginProcessor unprepared;
    EXPECT_TRUE (unprepared.stopCapture().filePath.isEmpty());
    EXPECT_EQ (unprepared.stopCapture().startSeconds, -1.0);
}

TEST (ZernoPluginProcessor, SteadyBlocksWithNotesPlayingAndAKeyHeldAllocateNothing)
{
    PreparedProcessor fixture;
    auto& p = fixture.processor;
    fixture.model().setPlayMidi (fixture.groupIndex(), true);

    // A 20 s clip full of notes with MIDI playback on, plus a held key, so both note playback and
    // the keyboard voice are running during the measured blocks.
    auto results = clipResults (0.0, 20.0, {});
    results->notes = testplayback::denseNoteList (0, 20.0f);
    fixture.state().storeClipResults ("dense.wav", "Capture", results);
    fixture.state().addClip ("Capture", "dense.wav", 0.0, 20.0);
    fixture.state().getKeyboardState().noteOn (1, 60, 0.8f);

    testsupport::TransportPlayHead transport;
    p.setPlayHead (&transport);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The first blocks post the transport's start and fill the voices.
    for (int i = 0; i < 16; ++i)
    {
        // These sixteen blocks run before the counter starts, so first-use work in them is not
        // counted.
        fill (buffer, 0.1f);
        p.processBlock (buffer, midi);
        transport.advance (512);
    }

    // Counts allocations and frees from here until stop(); over 400 steady blocks (about 4.3 s at
    // 48 kHz) both counts must stay at 0.
    support::AllocationCounter counter;
    float loudest = 0.0f;

    for (int i = 0; i < 400; ++i)
    {
        fill (buffer, 0.1f);
        p.processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
        transport.advance (512);
    }

    counter.stop();
    EXPECT_EQ (counter.getAllocations(), 0);
    EXPECT_EQ (counter.getFrees(), 0);
    // The input is 0.1, so a peak above 0.2 shows that notes were added on top of it.
    EXPECT_GT (loudest, 0.2f) << "notes were playing over the input";
    p.setPlayHead (nullptr);
}

//==============================================================================
TEST (PluginState, AnEmptyTrackNameEndsTheBlockAfterTheSongModel)
{
    ZernoPluginProcessor p;
    p.prepareToPlay (48000.0, 512);
    // The bytes the processor hands the host for a prepared instance with an empty document.
    const auto saved = stateOf (p);

    // A fresh tree has the hidden parameter's value and its "ui" child.
    juce::ValueTree tree (IDs::pluginState);
    tree.setProperty (IDs::state_dirty, 0.0, nullptr);
    tree.appendChild (juce::ValueTree (IDs::ui), nullptr);
    // Rebuilds the expected bytes by hand: the tree as XML text, one terminating zero byte, then
    // version 5, the SongModel block, and an empty track name that ends the document block.
    StateWriter withUi;
    withUi.out << tree.toXmlString();
    withUi.out.writeByte (0);
    withUi.int32 (5).text ("SongModel").songModel (p.getNonAraGlobalState()->getNonAraSongModel()).text ({});
    EXPECT_EQ (saved, withUi.finish());
}

TEST (PluginState, AnInstanceSavedBeforeItIsPreparedSavesTheEmptyDocumentAndItsParameter)
{
    // Saving an unprepared instance still writes the parameter and an empty document, without
    // creating the global state.
    ZernoPluginProcessor fresh;
    fresh.getParameters()[0]->setValue (1.0f);
    const auto saved = stateOf (fresh);
    EXPECT_EQ (fresh.getNonAraGlobalState(), nullptr) << "saving makes no document";

    // These bytes match those written after prepareToPlay, once an empty document does exist.
    fresh.prepareToPlay (48000.0, 512);
    EXPECT_EQ (saved, stateOf (fresh));

    // A second unprepared instance gets the parameter value 1 back from those bytes.
    ZernoPluginProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getParameters()[0]->getValue(), 1.0f);
}

TEST (PluginState, SavesEveryClipAndRestoresTheTrackWithItsSettings)
{
    PreparedProcessor source;
    auto& state = source.state();
    auto& model = source.model();

    // Three clips, of which only the second has a stored analysis; the others (whose
    // audio is gone) are still to be analysed.
    state.storeClipResults ("b.wav", "Capture", clipResults (2.0, 1.0, { testnotes::noteAt (0.1f, 0.4f, 64) }));
    // Clip a starts at 0, b at 2 and c at 4, each lasting 1 s, so clip i spans 2i to 2i + 1, as
    // checked after the restore.
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        state.addClip ("Capture", name, name[0] == 'a' ? 0.0 : (name[0] == 'b' ? 2.0 : 4.0), 1.0);

    ASSERT_EQ (state.getClipKeys ("Capture").size(), 3u);

    // Changed track settings and a UI property, each read back from the restored instance below.
    const auto index = source.groupIndex();
    model.setProfile (index, "grand piano");
    model.setNoteStart (index, 0.42f, true);
    model.setPlayMidi (index, true);
    model.setMidiVol (index, 0.5f);
    model.setAudioPlayPan (index, -0.25f);
    // Making the pitch layer visible is what getShowNotes reports after the restore.
    model.setLayerVisible (index, PitchModel::pitchKind, true);
    source.processor.getUiState().setProperty ("editorWidth", 777, nullptr);

    const auto saved = stateOf (source.processor);

    // An unprepared instance, so the restore itself has to create the document and the renderer.
    ZernoPluginProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    auto* restoredState = restored.getNonAraGlobalState();
    ASSERT_NE (restoredState, nullptr) << "a non-ARA state makes the document";
    ASSERT_NE (restored.getNonAraRenderer(), nullptr);
    EXPECT_EQ (restored.getNonAraRenderer()->getGroupName(), "Capture");
    EXPECT_EQ ((int) restored.getUiState().getProperty ("editorWidth"), 777);
    // Each clip key is the group name and the file name joined by "|", kept in the order the clips
    // were added.
    EXPECT_EQ (restoredState->getClipKeys ("Capture"),
               (std::vector<juce::String> { "Capture|a.wav", "Capture|b.wav", "Capture|c.wav" }));

    const auto clips = restoredState->getClips ("Capture");
    ASSERT_NE (clips, nullptr);
    ASSERT_EQ (clips->size(), 3u);

    for (size_t i = 0; i < clips->size(); ++i)
    {
        EXPECT_EQ ((*clips)[i]->start, 2.0 * (double) i);
        EXPECT_EQ ((*clips)[i]->end, 2.0 * (double) i + 1.0);
    }

    auto& m = restoredState->getPitchModel();
    const auto layer = m.getLayer ("Capture|b.wav");
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->notes->byStart.size(), 1u);
    EXPECT_EQ (layer->notes->byStart[0]->pitch, 64);
    EXPECT_EQ (m.getLayer ("Capture|a.wav"), nullptr) << "a clip saved unanalysed comes back without results";
    EXPECT_EQ (m.getLayer ("Capture|c.wav"), nullptr);

    juce::String name ("Capture");
    const auto restoredIndex = m.findGroupIndex (name);
    EXPECT_EQ (m.getGroupString (restoredIndex, IDs::Profile), "grand piano");
    EXPECT_FLOAT_EQ (m.getGroupFloat (restoredIndex, IDs::NoteStart), 0.42f) << "the saved sensitivity wins over the profile's";
    EXPECT_TRUE (m.getGroupBool (restoredIndex, IDs::PlayMidi));
    EXPECT_TRUE (m.getShowNotes (restoredIndex));
    EXPECT_FLOAT_EQ (m.getGroupFloat (restoredIndex, IDs::MidiVol), 0.5f);
    EXPECT_FLOAT_EQ (m.getGroupFloat (restoredIndex, IDs::AudioPlayPan), -0.25f);

    // Saving the restored instance again must give the first save byte for byte.
    EXPECT_EQ (stateOf (restored), saved) << "saving again gives the same bytes";
}

TEST (PluginState, RestoredNotesAreFilteredAtTheSavedSensitivityAlsoWhenItIsTheProfilesDefault)
{
    PreparedProcessor source;
    const auto index = source.groupIndex();
    source.model().setProfile (index, "grand piano");
    // The note-start threshold that the grand piano profile gives the group.
    const auto pianoDefault = source.model().getGroupFloat (index, IDs::NoteStart);

    // One note just above the piano's default and one below it; the new track's first
    // default (another profile's) would show or hide them differently.
    auto weak = testnotes::noteAt (0.1f, 0.2f, 60);
    // A strength of half the default puts the weak note below the threshold; the strong one sits
    // above it, capped at 1.
    weak.strength = pianoDefault * 0.5f;
    auto strong = testnotes::noteAt (0.3f, 0.4f, 62);
    strong.strength = std::min (1.0f, pianoDefault * 1.5f + 0.01f);
    source.state().storeClipResults ("a.wav", "Capture", clipResults (0.0, 1.0, { weak, strong }));
    source.state().addClip ("Capture", "a.wav", 0.0, 1.0);
    // Before saving, only the strong note passes the filter.
    ASSERT_EQ (source.model().getLayer ("Capture|a.wav")->notes->byStart.size(), 1u);

    const auto saved = stateOf (source.processor);
    ZernoPluginProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    // The restored layer must again hold only pitch 62, which can only happen if the saved
    // threshold is applied to the notes.
    const auto layer = restored.getNonAraGlobalState()->getPitchModel().getLayer ("Capture|a.wav");
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->notes->byStart.size(), 1u);
    EXPECT_EQ (layer->notes->byStart[0]->pitch, 62);
}

TEST (PluginState, ARestoredStateSavesTheBytesItCameFrom)
{
    // Found by the state fuzzer. The first one's notes came back from a restore in another
    // order than they were saved in, decided by where the events lay in memory; so each
    // trip is made several times. The second one's shown note lies below its threshold,
    // where a restore after the first holds it back. The third names one clip twice, with
    // two source ranges: a restore kept the second one's analysis on the first one's place.
    for (const auto* path : { "tests/plugin/processor/fixtures/held-back-notes-alike.bin",
                              "tests/fuzz/seeds/plugin_state_fuzzer/shown-note-below-threshold.bin",
                              clipNamedTwice })
    {
        juce::MemoryBlock input;
        ASSERT_TRUE (testsupport::sourceDirectory().getChildFile (path).loadFileAsData (input)) << path;

        for (int pass = 0; pass < 20; ++pass)
        {
            // The two saves of one round trip must match, and the first must not be empty, or the
            // comparison would prove nothing.
            const auto trip = testsupport::StateRoundTrip::of (input.getData(), input.getSize());
            ASSERT_GT (trip.saved.getSize(), 0u) << path;
            ASSERT_EQ (trip.savedAgain, trip.saved) << path << ", pass " << pass;
        }
    }
}

TEST (PluginState, AClipNamedTwiceIsReadFromItsFirstEntry)
{
    juce::MemoryBlock input;
    ASSERT_TRUE (testsupport::sourceDirectory().getChildFile (clipNamedTwice).loadFileAsData (input));

    // Prepared first, so the document already exists when the state is read.
    ZernoPluginProcessor restored;
    restored.prepareToPlay (48000.0, 512);
    const testsupport::LogCapture log; // after the instance's own log opened
    restored.setStateInformation (input.getData(), (int) input.getSize());

    const auto layer = restored.getNonAraGlobalState()->getPitchModel().getLayer ("Capture|a.wav");
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->sourceEnd, 2.0) << "the first entry's source range";
    // Exactly one error line, naming the clip whose second entry was dropped.
    EXPECT_EQ (log.linesStartingWith ("ERROR").joinIntoString ("\n"),
               "ERROR Reading plug-in state: clip \"a.wav\" ignored, the state names it before");
}

TEST (PluginState, AStateOfThePreviousBuildSavesAgainAsItWasWithTheEditFlagAfterItsSettings)
{
    // The previous build wrote no edit flag after the track settings.
    juce::MemoryBlock old;
    ASSERT_TRUE (testsupport::sourceDirectory().getChildFile ("tests/plugin/state/fixtures/edited-track-state-of-the-previous-build.bin").loadFileAsData (old));
    ZernoPluginProcessor restored;
    restored.setStateInformation (old.getData(), (int) old.getSize());

    // The old bytes followed by one zero byte, the edit flag that saving now writes after the
    // track settings.
    auto expected = old;
    expected.append ("", 1);
    EXPECT_EQ (stateOf (restored), expected);
}

TEST (PluginState, BinaryXmlReplacesOnlyTheTreeAndMakesNoDocument)
{
    juce::ValueTree tree (IDs::pluginState);
    juce::ValueTree ui (IDs::ui);
    ui.setProperty ("editorHeight", 321, nullptr);
    tree.appendChild (ui, nullptr);

    juce::MemoryBlock binary;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), binary);

    ZernoPluginProcessor p;
    // A bare binary-XML state sets the UI tree but creates no global state.
    p.setStateInformation (binary.getData(), (int) binary.getSize());
    EXPECT_EQ ((int) p.getUiState().getProperty ("editorHeight"), 321);
    EXPECT_EQ (p.getNonAraGlobalState(), nullptr);

    // A tree without its "ui" child gets one; a foreign tree or a bad length changes nothing.
    juce::AudioProcessor::copyXmlToBinary (*juce::ValueTree (IDs::pluginState).createXml(), binary);
    p.setStateInformation (binary.getData(), (int) binary.getSize());
    EXPECT_TRUE (p.getUiState().isValid());

    // A marker property that must survive the two rejected states below.
    p.getUiState().setProperty ("kept", true, nullptr);
    testsupport::LogCapture log;
    // First a root of another type, then the same block with one byte of its header overwritten;
    // each is refused and logs one error, two in all.
    juce::AudioProcessor::copyXmlToBinary (*juce::ValueTree ("other").createXml(), binary);
    p.setStateInformation (binary.getData(), (int) binary.getSize());
    static_cast<char*> (binary.getData())[7] = (char) 0x80;
    p.setStateInformation (binary.getData(), (int) binary.getSize());
    EXPECT_TRUE ((bool) p.getUiState().getProperty ("kept"));
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 2);
}

TEST (PluginState, ANonAraStateRestoredWhileBoundToAraIsIgnored)
{
    PreparedProcessor unbound;
    unbound.state().storeClipResults ("a.wav", "Capture", clipResults (0.0, 1.0, { testnotes::noteAt (0.1f, 0.4f, 64) }));
    unbound.state().addClip ("Capture", "a.wav", 0.0, 1.0);
    unbound.processor.getUiState().setProperty ("editorWidth", 777, nullptr);
    const auto saved = stateOf (unbound.processor);

    // The simulated ARA host binds this instance, so its document belongs to the ARA document
    // controller.
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    ZernoPluginProcessor bound;
    ASSERT_TRUE (host.bind (bound));
    // A width different from the saved 777, so keeping 500 shows nothing was taken from the state.
    bound.getUiState().setProperty ("editorWidth", 500, nullptr);
    bound.setStateInformation (saved.getData(), (int) saved.getSize());

    // The document lives in the ARA archive: nothing of the state is taken.
    EXPECT_EQ (bound.getNonAraGlobalState(), nullptr);
    EXPECT_EQ (bound.getNonAraRenderer(), nullptr);
    EXPECT_EQ ((int) bound.getUiState().getProperty ("editorWidth"), 500);
    // The ARA document has no groups, so the saved track was not added there either.
    EXPECT_EQ (host.getSpecialisation<ZernoDocumentController>().getPitchModel().getNumGroups(), 0);
}

TEST (PluginState, OlderVersionsReadWithoutSettingsOrWithFloatMatrices)
{
    SongModelNonAra songModel;
    const auto results = clipResults (1.0, 2.0, { testnotes::noteAt (0.5f, 0.75f, 70) });

    // Version 2 has no track settings after the song data and version 4 does; both store matrices
    // as floats.
    for (const auto version : { 2, 4 })
    {
        StateWriter w;
        // tree() writes the XML part; then come the version, the song model, and a group named Old
        // with one clip key.
        w.tree().int32 (version).text ("SongModel").songModel (songModel).text ("Old").int32 (1).text ("Old|old.wav");

        // Matrices as floats before version 5.
        w.int32 (1).text ("note").int32 (1).int32 (2);
        w.out.writeFloat (0.25f);
        w.out.writeFloat (0.75f);
        // Then the note list, an empty second list, a float, four doubles and another float, in
        // the order the reader takes them.
        writeNoteList (w.out, results->notes.get());
        writeNoteList (w.out, nullptr);
        w.out.writeFloat (0.1f);
        for (const auto v : { 1.0, 3.0, 0.0, 2.0 })
            w.out.writeDouble (v);
        w.out.writeFloat (440.0f);
        w.int32 (0).int32 (-1);

        // Track settings are written only above version 2; PlayMidi is on in them, so it reads
        // back true for version 4 and false for version 2.
        if (version > 2)
        {
            PitchModel settingsModel { juce::ValueTree (IDs::PitchViewer) };
            settingsModel.addGroup ("Old", "Old", 0);
            settingsModel.setPlayMidi (0, true);
            writeTrackSettings (settingsModel, w.out, "Old");
        }

        const auto bytes = w.finish();
        ZernoPluginProcessor p;
        p.prepareToPlay (48000.0, 512);
        testsupport::LogCapture log; // after the document's own log opened
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
        // Neither old layout may log an error.
        EXPECT_TRUE (log.linesStartingWith ("ERROR").isEmpty()) << version;

        auto& model = p.getNonAraGlobalState()->getPitchModel();
        const auto layer = model.getLayer ("Old|old.wav");
        ASSERT_NE (layer, nullptr) << version;
        EXPECT_FLOAT_EQ (layer->activations.at ("note")->getRow (0)[1], 0.75f);
        EXPECT_EQ (p.getNonAraGlobalState()->getClips ("Old")->front()->end, 3.0);
        EXPECT_EQ (model.getGroupBool (0, IDs::PlayMidi), version > 2) << version;
    }
}
} // namespace
