// Damaged plug-in states, as a broken or hostile project file hands them over: one "ERROR"
// line at most, never a crash, and what was read before the damage stays.

#include "plugin/processor/PluginProcessor.h"
#include "plugin/state/AraDocumentArchive.h"

#include "support/LogCapture.h"
#include "support/model/SongModelFixtures.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
using namespace testnonara;

const std::vector<juce::String> allClips { "Capture|a.wav", "Capture|b.wav", "Capture|c.wav" };

/** A state of the track "Capture" with three analysed clips and its settings. */
juce::MemoryBlock threeClipState()
{
    PreparedProcessor source;

    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
    {
        source.state().storeClipResults (name, "Capture", clipResults (1.0, 1.0, { testnotes::noteAt (0.1f, 0.2f, 60) }));
        source.state().addClip ("Capture", name, 1.0, 1.0);
    }

    source.model().setPlayMidi (source.groupIndex(), true);
    return stateOf (source.processor);
}

struct Restored
{
    explicit Restored (const juce::MemoryBlock& bytes)
    {
        // The document opens its own log; the capture takes over only after it.
        processor.prepareToPlay (48000.0, 512);
        testsupport::LogCapture log;
        processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
        errors = log.linesStartingWith ("ERROR");
    }

    std::vector<juce::String> clipKeys() const
    {
        const auto* state = processor.getNonAraGlobalState();
        return state != nullptr ? state->getClipKeys ("Capture") : std::vector<juce::String>();
    }

    ZernoPluginProcessor processor;
    juce::StringArray errors;
};

juce::MemoryBlock cut (const juce::MemoryBlock& bytes, size_t size)
{
    return { bytes.getData(), std::min (size, bytes.getSize()) };
}

/** One more instance open for the whole suite, as a host with two of them has: while it
    lives, the samples its keyboard loaded stay in the shared cache and the shared
    look-and-feel stays built, which every restored state would otherwise decode and build
    again (nearly all the time of a restore). Each restore still gets a processor of its own. */
class PluginStateDamage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        neighbour = std::make_unique<ZernoPluginProcessor>();
        neighbour->prepareToPlay (48000.0, 512);
    }

    static void TearDownTestSuite() { neighbour.reset(); }

    static inline std::unique_ptr<ZernoPluginProcessor> neighbour;
};

TEST_F (PluginStateDamage, EveryTruncationKeepsAWholePrefixOfTheClipsWithAtMostOneError)
{
    const auto full = threeClipState();
    ASSERT_EQ (Restored (full).clipKeys(), allClips);
    ASSERT_TRUE (Restored (full).errors.isEmpty());

    // Every length around the ends of the text and of the block, and 80 cuts in between
    // (each restore opens a document, so not every byte).
    const auto textEnd = (size_t) std::strlen (static_cast<const char*> (full.getData())) + 1;
    std::vector<size_t> sizes;

    for (size_t size = 1; size < full.getSize(); ++size)
        if (size + 12 > full.getSize() || (size + 12 > textEnd && size < textEnd + 24) || size % (full.getSize() / 80 + 1) == 0)
            sizes.push_back (size);

    for (const auto size : sizes)
    {
        const Restored restored (cut (full, size));
        EXPECT_LE (restored.errors.size(), 1) << size << ": " << restored.errors.joinIntoString ("\n");

        const auto keys = restored.clipKeys();
        ASSERT_LE (keys.size(), allClips.size()) << size;
        EXPECT_TRUE (std::equal (keys.begin(), keys.end(), allClips.begin())) << size;

        // Each kept clip has its analysis, so none asks for a new one.
        for (const auto& key : keys)
            EXPECT_NE (restored.processor.getNonAraGlobalState()->getPitchModel().getLayer (key), nullptr) << size;
    }
}

TEST_F (PluginStateDamage, DamagedBlocksGiveOneErrorLine)
{
    SongModelNonAra songModel;
    const auto record = clipResults (0.0, 1.0, {});

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        size_t clipsKept;
    };

    const auto block = [] (int version, const char* tag)
    {
        auto w = std::make_unique<StateWriter>();
        w->tree().int32 (version).text (tag);
        return w;
    };

    std::vector<Case> cases;
    cases.push_back ({ "version 0", block (0, "SongModel")->songModel (songModel).text ("Capture").finish(), 0 });
    cases.push_back ({ "version 6", block (6, "SongModel")->songModel (songModel).text ("Capture").finish(), 0 });
    cases.push_back ({ "version -1", block (-1, "SongModel")->songModel (songModel).text ("Capture").finish(), 0 });
    cases.push_back ({ "wrong tag", block (5, "Other")->songModel (songModel).text ("Capture").finish(), 0 });
    cases.push_back ({ "clip count beyond the data",
                       block (5, "SongModel")->songModel (songModel).text ("Capture").int32 (1000000).finish(), 0 });
    cases.push_back ({ "negative clip count", block (5, "SongModel")->songModel (songModel).text ("Capture").int32 (-3).finish(), 0 });
    cases.push_back ({ "second record damaged",
                       block (5, "SongModel")->songModel (songModel).text ("Capture").int32 (2)
                           .text ("Capture|a.wav").record (record).text ("Capture|b.wav").int32 (1).text ("note")
                           .int32 (5000).int32 (1).finish(),
                       1 });

    // A clip saved before its analysis: a record with no matrices, which the reader takes.
    const auto unanalysed = std::make_shared<Results>();
    unanalysed->playbackEnd = unanalysed->sourceEnd = 1.0;
    cases.push_back ({ "record after an unanalysed clip's damaged",
                       block (5, "SongModel")->songModel (songModel).text ("Capture").int32 (2)
                           .text ("Capture|a.wav").record (unanalysed).text ("Capture|b.wav").int32 (1).text ("note")
                           .int32 (5000).int32 (1).bytes (juce::MemoryBlock (32, true)).finish(), // room for two entries
                       1 });
    auto damagedUnanalysed = std::make_shared<Results> (*unanalysed);
    damagedUnanalysed->playbackEnd = std::numeric_limits<double>::quiet_NaN();
    cases.push_back ({ "unanalysed clip's record damaged",
                       block (5, "SongModel")->songModel (songModel).text ("Capture").int32 (1)
                           .text ("Capture|a.wav").record (damagedUnanalysed).finish(),
                       0 });
    {
        // A key name that is not UTF-8 in the song model's block: saving it again would
        // read past its end.
        auto w = block (5, "SongModel");
        w->int32 (1).int32 (960);
        w->out.writeDouble (0.0);
        w->out.writeByte ((char) 0xc3);
        w->out.writeByte (0);
        w->text ("C Ionion").int32 (0).int32 (0).int32 (0).text ("Capture");
        cases.push_back ({ "song model key not UTF-8", w->finish(), 0 });
    }

    cases.push_back ({ "track name not UTF-8", block (5, "SongModel")->songModel (songModel).text ("Capture").finish(), 0 });

    // Bytes 0xff 0xfe in the track name.
    auto& bad = cases.back().bytes;
    auto* bytes = static_cast<char*> (bad.getData());
    bytes[bad.getSize() - 3] = (char) 0xff;
    bytes[bad.getSize() - 2] = (char) 0xfe;

    for (const auto& c : cases)
    {
        const Restored restored (c.bytes);
        EXPECT_EQ (restored.errors.size(), 1) << c.name << ": " << restored.errors.joinIntoString ("\n");
        EXPECT_EQ (restored.clipKeys().size(), c.clipsKept) << c.name;
    }

    // An unknown version applies nothing of the block: no track is made.
    const Restored unknown (cases[1].bytes);
    EXPECT_EQ (unknown.processor.getNonAraGlobalState()->getPitchModel().getNumGroups(), 0);
}

TEST_F (PluginStateDamage, StateTextsWithReferencesTheParserMisreadsAreRefusedWithOneError)
{
    // At the text's end the parser would take its NUL for the character that stops a
    // reference, step over it and read on; an unknown entity it expands to its own name
    // and parses as XML, where "&#x" then stands open at the end of that string.
    for (const std::string text : { "<PluginState>&#x", "<pluginState>&#x", "<PluginState>&<w>&#x;</PluginState>",
                                    "<pluginState><ui/>&<w>&#x;</pluginState>", "<pluginState><ui a=\"&<w>&#x;\"/></pluginState>" })
    {
        const juce::MemoryBlock textState (text.c_str(), text.size() + 1);

        juce::MemoryOutputStream binary;
        binary.write ("VC2!", 4);
        binary.writeInt ((int) text.size() + 1);
        binary.write (text.c_str(), text.size() + 1);

        for (const auto& [form, bytes] : { std::pair { "text state", textState }, std::pair { "binary XML", binary.getMemoryBlock() } })
        {
            ZernoPluginProcessor processor;
            processor.prepareToPlay (48000.0, 512);
            processor.getUiState().setProperty ("kept", true, nullptr);

            testsupport::LogCapture log;
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
            EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1) << form << ": " << text;
            EXPECT_TRUE ((bool) processor.getUiState().getProperty ("kept")) << form << ": " << text;
        }
    }
}

/** XML text of a tree `levels` elements deep: `outer` names its outermost elements, the
    last of which carries the depth as "levels", and plain elements nest below them. */
std::string nestedTree (const std::vector<std::string>& outer, int levels)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

    for (const auto& name : outer)
        text += "<" + name + (&name == &outer.back() ? " levels=\"" + std::to_string (levels) + "\">" : ">");

    for (auto level = (int) outer.size(); level < levels; ++level)
        text += "<a>";

    for (auto level = (int) outer.size(); level < levels; ++level)
        text += "</a>";

    for (auto name = outer.rbegin(); name != outer.rend(); ++name)
        text += "</" + *name + ">";

    return text;
}

/** One of the readers of XML from outside: the depth of the tree it took, 0 when it took
    none, and the error lines it logged. */
struct NestingReader
{
    const char* name;
    std::function<int (int levels, juce::StringArray& errors)> read;
};

int uiLevels (const juce::MemoryBlock& state, juce::StringArray& errors)
{
    ZernoPluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    testsupport::LogCapture log;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    errors = log.linesStartingWith ("ERROR");
    return processor.getUiState()["levels"];
}

TEST_F (PluginStateDamage, TreesAreReadUpTo256LevelsDeepAndRefusedBeyondWithOneError)
{
    const auto stateTree = [] (int levels) { return nestedTree ({ "pluginState", "ui" }, levels); };

    const NestingReader readers[] = {
        { "text state",
          [=] (int levels, juce::StringArray& errors)
          {
              const auto text = stateTree (levels);
              StateWriter w;
              w.out.write (text.c_str(), text.size() + 1);
              NonAraGlobalState::writeEmptyState (w.out);
              return uiLevels (w.finish(), errors);
          } },
        { "binary XML",
          [=] (int levels, juce::StringArray& errors)
          {
              const auto text = stateTree (levels);
              juce::MemoryOutputStream out;
              out.write ("VC2!", 4);
              out.writeInt ((int) text.size() + 1);
              out.write (text.c_str(), text.size() + 1);
              return uiLevels (out.getMemoryBlock(), errors);
          } },
        { "ARA archive",
          [] (int levels, juce::StringArray& errors)
          {
              juce::MemoryOutputStream out;
              out.writeInt (AraDocumentArchive::currentVersion);
              out.writeInt (1);
              const auto text = nestedTree ({ "PitchViewer" }, levels);
              out.write (text.c_str(), text.size() + 1);
              out.writeInt64 (0);

              juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
              AraDocumentArchive::ReadCallbacks callbacks;
              int taken = 0;
              callbacks.groupTree = [&] (const juce::ValueTree& tree) { taken = tree["levels"]; };
              testsupport::LogCapture log;
              EXPECT_TRUE (AraDocumentArchive::read (in, true, callbacks));
              errors = log.linesStartingWith ("ERROR");
              return taken;
          } },
    };

    // 200,000 levels overflowed the parser's stack.
    for (const auto levels : { 2, 256, 257, 200000 })
    {
        for (const auto& reader : readers)
        {
            juce::StringArray errors;
            const auto taken = reader.read (levels, errors);
            const auto readable = levels <= 256;
            EXPECT_EQ (taken, readable ? levels : 0) << reader.name << ", " << levels;
            EXPECT_EQ (errors.size(), readable ? 0 : 1) << reader.name << ", " << levels << ": " << errors.joinIntoString ("\n");
        }
    }
}

TEST_F (PluginStateDamage, ClipNamesThatLeaveTheCaptureFolderAreIgnoredWhileTheRestLoads)
{
    SongModelNonAra songModel;
    StateWriter w;
    w.tree().int32 (5).text ("SongModel").songModel (songModel).text ("Capture").int32 (5);

    for (const auto* key : { "Capture|a.wav", "Capture|../../escape.wav", "Capture|sub/b.wav", "Capture", "Capture|c.wav" })
        w.text (key).record (clipResults (0.0, 1.0, {}));

    const Restored restored (w.finish());
    EXPECT_EQ (restored.clipKeys(), (std::vector<juce::String> { "Capture|a.wav", "Capture|c.wav" }));
    EXPECT_EQ (restored.errors.size(), 3) << restored.errors.joinIntoString ("\n");
    EXPECT_TRUE (restored.errors.joinIntoString ("\n").contains ("../../escape.wav"));
}

// A song model block holding a snapshot with finite values but no place on the timeline
// (a bar start that steps back to minus infinity) loads without it: every clip is there,
// one error is logged, and the timeline is that of the other snapshots.
TEST_F (PluginStateDamage, ASnapshotWithNoPlaceOnTheTimelineIsSkippedWhileTheRestLoads)
{
    const std::vector<TransportSnapshot> good { testsupport::snapshotAtBarStart (0.0, 0.0, 100.0, 4, 4, 1),
                                                testsupport::snapshotAtBarStart (4.8, 8.0, 100.0, 3, 4, 3) };
    auto absurd = testsupport::snapshotAtBarStart (2.0, 2.0e300, 100.0, 1, 2147483647, 2);
    absurd.ppqPosition = 1.0e300;
    const auto songBlock = testsupport::makeSongStateBlock (1, 960, KeySignatureEntry(), {}, { good[0], absurd, good[1] });

    StateWriter w;
    w.tree().int32 (5).text ("SongModel").bytes (songBlock).text ("Capture").int32 (2);

    for (const auto* key : { "Capture|a.wav", "Capture|b.wav" })
        w.text (key).record (clipResults (1.0, 1.0, { testnotes::noteAt (0.1f, 0.2f, 60) }));

    const Restored restored (w.finish());
    EXPECT_EQ (restored.clipKeys(), (std::vector<juce::String> { "Capture|a.wav", "Capture|b.wav" }));
    EXPECT_EQ (restored.errors.size(), 1) << restored.errors.joinIntoString ("\n");

    SongModelNonAra reference;
    reference.addTransportSnapshots (good);
    const auto& song = restored.processor.getNonAraGlobalState()->getNonAraSongModel();
    EXPECT_EQ (song.getSnapshots(), good);
    EXPECT_EQ (song.getBarGrid(), reference.getBarGrid());

    for (const auto t : { 0.5, 3.0, 6.0, 9.0 })
        EXPECT_EQ (song.secondsToQuarters (t), reference.secondsToQuarters (t)) << t;
}

TEST_F (PluginStateDamage, RandomBytesNeverCrash)
{
    const auto full = threeClipState();
    std::mt19937 random (20);

    for (int round = 0; round < 60; ++round)
    {
        // Half pure noise, half the real state with a few bytes changed.
        juce::MemoryBlock bytes;

        if (round % 2 == 0)
        {
            bytes.setSize (1 + random() % 2000);

            for (size_t i = 0; i < bytes.getSize(); ++i)
                bytes[i] = (char) random();
        }
        else
        {
            bytes = full;

            for (int i = 0; i < 4; ++i)
                bytes[random() % bytes.getSize()] = (char) random();
        }

        const Restored restored (bytes);
        EXPECT_LE (restored.errors.size(), 1) << round << ": " << restored.errors.joinIntoString ("\n");
    }
}
} // namespace
