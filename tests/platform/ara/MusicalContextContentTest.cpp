/*
 * Checks how the plug-in side reads a host's musical context and turns it into musical positions
 * and names. A simulated host, built on a recording document controller, supplies tempo entries,
 * bar signatures and key signatures. Host readers expose that content. TempoConverter maps seconds
 * to quarters, BarSignaturesConverter maps quarters to bars and beats, and the pitch helpers name
 * roots and keys. beatMarkers chains the two converters: tempo gives quarter positions, and the
 * bar signatures turn them into numbered beats.
 */
#include "platform/ara/BarSignaturesConverter.h"
#include "platform/ara/PitchInterpretation.h"
#include "platform/ara/TempoConverter.h"
#include "support/ara/KeySignatures.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ara;
using ::testing::ElementsAre;
using testsupport::keyOf;
using testsupport::majorScale;
using testsupport::minorScale;

namespace
{
struct MusicalContextHost : public ::testing::Test
{
    // The entry is declared before host because host is constructed from it, and members
    // initialise in declaration order.
    PlugInEntry entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
};
} // namespace

TEST_F (MusicalContextHost, ReadersAreValidOnlyForContentTheHostHasAndAreReleased)
{
    SimulatedMusicalContent content;
    content.tempoEntries = std::vector<ARAContentTempoEntry> { { 0.0, 0.0 }, { 2.0, 4.0 } };
    // A present but empty list makes the bar reader valid with no events. Key signatures are left
    // unset, so that reader is invalid.
    content.barSignatures = std::vector<ARAContentBarSignature> {};
    auto* context = host.addMusicalContext (content);

    {
        const HostTempoEntryReader tempo (context);
        const HostBarSignatureReader bars (context);
        const HostKeySignatureReader keys (context);

        EXPECT_TRUE (tempo.isValid());
        ASSERT_EQ (tempo.getEventCount(), 2);
        EXPECT_EQ (tempo.getDataForEvent (1).quarterPosition, 4.0);
        EXPECT_TRUE (bars.isValid());
        EXPECT_EQ (bars.getEventCount(), 0);
        EXPECT_FALSE (keys.isValid());
        EXPECT_EQ (keys.getEventCount(), 0);
        EXPECT_FALSE (HostTempoEntryReader (nullptr).isValid());
    }

    // Only the tempo and bar readers are counted as created, not the invalid key reader or the
    // null-context one. Leaving the block destroys both counted readers, which shows that a reader
    // releases what it created.
    EXPECT_EQ (host.records.contentReadersCreated, 2);
    EXPECT_EQ (host.records.contentReadersDestroyed, 2);
}

TEST_F (MusicalContextHost, ContentUpdatesReachContextListenersWithTheirScopes)
{
    struct Listener : public ARAMusicalContextListener
    {
        void doUpdateMusicalContextContent (ARAMusicalContext*, ARAContentUpdateScopes scopes) override { seen.push_back (scopes); }
        std::vector<ARAContentUpdateScopes> seen;
    } listener;

    auto* context = host.addMusicalContext();
    context->addListener (&listener);
    SimulatedMusicalContent content;
    content.keySignatures = std::vector<ARAContentKeySignature> { keyOf (2, minorScale) };
    // Every scope except harmonies is flagged unchanged, so the single notice should affect
    // harmonies and nothing else.
    host.setMusicalContent (context, content, ContentUpdateFlags::signalScopeRemainsUnchanged | ContentUpdateFlags::notesScopeRemainsUnchanged
                                                  | ContentUpdateFlags::timingScopeRemainsUnchanged | ContentUpdateFlags::tuningScopeRemainsUnchanged);
    // The listener is removed before the checks below, which expect the notice to have already
    // arrived during setMusicalContent.
    context->removeListener (&listener);

    ASSERT_EQ (listener.seen.size(), 1u);
    EXPECT_TRUE (listener.seen[0].affectHarmonies());
    EXPECT_FALSE (listener.seen[0].affectTiming());
    EXPECT_EQ (HostKeySignatureReader (context).getEventCount(), 1);
}

TEST (ContentUpdateScopes, EachScopeIsAffectedWhenItsUnchangedBitIsClear)
{
    // 0 clears every unchanged bit, so all scopes are affected. 29 is 16 + 8 + 4 + 1, which leaves
    // only the bit worth 2 clear. The last check, with 2 alone making notes unaffected, shows that
    // this bit is the notes one.
    const ARAContentUpdateScopes everything (0), notesOnly (29);
    EXPECT_TRUE (everything.affectSamples() && everything.affectNotes() && everything.affectTiming()
                 && everything.affectTuning() && everything.affectHarmonies());
    EXPECT_TRUE (notesOnly.affectNotes());
    EXPECT_FALSE (notesOnly.affectSamples() || notesOnly.affectTiming() || notesOnly.affectTuning() || notesOnly.affectHarmonies());
    EXPECT_EQ (ARAContentUpdateScopes::onlyNotesAreAffected(), notesOnly);
    EXPECT_FALSE (ARAContentUpdateScopes (2).affectNotes());
}

//==============================================================================
TEST (TempoConverter, ConvertsLinearlyBetweenEntriesAndExtrapolatesOutside)
{
    // Entries at 0 s/0 q and 2 s/4 q give 2 quarters per second. 3 s lies past the last entry and
    // -1 s before the first, so both extend that rate and give 6 and -2.
    const TempoConverter steady ({ { 0.0, 0.0 }, { 2.0, 4.0 } });
    EXPECT_DOUBLE_EQ (steady.getQuarterForTime (1.0), 2.0);
    EXPECT_DOUBLE_EQ (steady.getQuarterForTime (3.0), 6.0);
    EXPECT_DOUBLE_EQ (steady.getQuarterForTime (-1.0), -2.0);
    EXPECT_DOUBLE_EQ (steady.getTimeForQuarter (6.0), 3.0);

    // 120 bpm for 2 s, then 240 bpm; the host's own quarter positions are kept.
    const TempoConverter changing ({ { 1.0, 10.0 }, { 3.0, 14.0 }, { 5.0, 22.0 } });
    // 4 s lies 1 s into the 240 bpm stretch, so 14 + 4 = 18. 6 s extends that rate past the last
    // entry to 26. 0 s extends the first 120 bpm rate back to 10 - 2 = 8.
    EXPECT_DOUBLE_EQ (changing.getQuarterForTime (4.0), 18.0);
    EXPECT_DOUBLE_EQ (changing.getQuarterForTime (6.0), 26.0);
    EXPECT_DOUBLE_EQ (changing.getQuarterForTime (0.0), 8.0);
    EXPECT_DOUBLE_EQ (changing.getTimeForQuarter (18.0), 4.0);
    // Quarter 12 is 2 quarters past the first entry at 2 quarters per second, so 1 s + 1 s = 2 s.
    EXPECT_DOUBLE_EQ (changing.getTimeForQuarter (12.0), 2.0);

    // Going from seconds to quarters and back must give the start again within 1e-9, before,
    // between and after the entries.
    for (double t = -2.0; t < 8.0; t += 0.37)
        EXPECT_NEAR (changing.getTimeForQuarter (changing.getQuarterForTime (t)), t, 1e-9);
}

TEST (TempoConverter, FewOrBrokenEntriesFallBackTo120Bpm)
{
    const TempoConverter none (std::vector<ARAContentTempoEntry> {});
    // With no entries, 1.5 s at 120 bpm is 3 quarters.
    EXPECT_DOUBLE_EQ (none.getQuarterForTime (1.5), 3.0);

    const TempoConverter single ({ { 1.0, 4.0 } });
    // A single entry anchors a 120 bpm line. 2 s is 1 s after it, giving 4 + 2 = 6 quarters.
    // Quarter 2 is 2 quarters before it, giving 1 - 1 = 0 s.
    EXPECT_DOUBLE_EQ (single.getQuarterForTime (2.0), 6.0);
    EXPECT_DOUBLE_EQ (single.getTimeForQuarter (2.0), 0.0);

    // Entries that do not move forward in both fields are dropped, never divided by.
    const TempoConverter broken ({ { 0.0, 0.0 }, { 0.0, 3.0 }, { 1.0, 0.0 }, { 2.0, 4.0 } });
    // Dropping the second and third entries leaves 0 s/0 q and 2 s/4 q, so 1 s maps to 2 quarters.
    EXPECT_DOUBLE_EQ (broken.getQuarterForTime (1.0), 2.0);
    EXPECT_TRUE (std::isfinite (broken.getTimeForQuarter (3.0)));
}

TEST_F (MusicalContextHost, TempoConverterReadsTheHostsEntries)
{
    SimulatedMusicalContent content;
    content.tempoEntries = std::vector<ARAContentTempoEntry> { { 0.0, 0.0 }, { 2.0, 4.0 } };
    auto* context = host.addMusicalContext (content);
    EXPECT_DOUBLE_EQ (TempoConverter (HostTempoEntryReader (context)).getQuarterForTime (3.0), 6.0);

    auto* empty = host.addMusicalContext();
    // A context without tempo content also falls back to 120 bpm, so 1 s is 2 quarters.
    EXPECT_DOUBLE_EQ (TempoConverter (HostTempoEntryReader (empty)).getQuarterForTime (1.0), 2.0);
}

//==============================================================================
TEST (BarSignaturesConverter, CountsBarsAndBeatsAcrossSignatureChanges)
{
    // 4/4 for two bars from quarter 0, then 6/8.
    const BarSignaturesConverter bars ({ { 4, 4, 0.0 }, { 6, 8, 8.0 } });

    // beat counts units of the signature's denominator from quarter 0, so in 6/8 each quarter adds
    // two beats.
    struct Case { double quarter; int bar; double beat; int signatureNumerator; };
    // Quarter -1 extends 4/4 backwards into bar -1. 3.999999999999 already counts as bar 1, beat
    // 4. 10.5 is 2.5 quarters into 6/8, giving 8 + 5 = 13 beats, and it is still bar 2 because a
    // 6/8 bar lasts 3 quarters and bar 3 starts at 11.
    const Case cases[] = {
        { -1.0, -1, -1.0, 4 }, { 0.0, 0, 0.0, 4 }, { 3.999999999999, 1, 4.0, 4 }, { 7.5, 1, 7.5, 4 },
        { 8.0, 2, 8.0, 6 }, { 10.5, 2, 13.0, 6 }, { 11.0, 3, 14.0, 6 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (bars.getBarIndexForQuarter (c.quarter), c.bar) << c.quarter;
        EXPECT_NEAR (bars.getBeatForQuarter (c.quarter), c.beat, 1e-9) << c.quarter;
        // Each case must also map back from its beat to its quarter.
        EXPECT_NEAR (bars.getQuarterForBeat (c.beat), c.quarter, 1e-9) << c.quarter;
        EXPECT_EQ (bars.getBarSignatureForQuarter (c.quarter).numerator, c.signatureNumerator) << c.quarter;
    }

    // Bar -1 extends 4/4 backwards to quarter -4. Bar 4 comes two 6/8 bars of 3 quarters after bar
    // 2 at quarter 8, which gives 14.
    EXPECT_DOUBLE_EQ (bars.getQuarterForBarIndex (-1), -4.0);
    EXPECT_DOUBLE_EQ (bars.getQuarterForBarIndex (2), 8.0);
    EXPECT_DOUBLE_EQ (bars.getQuarterForBarIndex (4), 14.0);
    // Two 4/4 bars of four beats each come before the 6/8 signature.
    EXPECT_DOUBLE_EQ (bars.getBeatsBeforeBarSignature (1), 8.0);
    EXPECT_EQ (bars.getBarSignatureForBeat (8.0).numerator, 6);
    EXPECT_EQ (bars.getBarSignatureForBeat (7.9).numerator, 4);
}

TEST (BarSignaturesConverter, SignaturesOffTheBarLineAreMovedToTheNearestBar)
{
    const BarSignaturesConverter late ({ { 4, 4, 0.0 }, { 3, 4, 9.0 } });
    // The 3/4 given at quarter 9 is nearer the 4/4 bar line at 8 than the one at 12, so it moves
    // to 8. Its bars of 3 quarters then put quarter 11 in bar 3.
    EXPECT_DOUBLE_EQ (late.getBarSignature (1).position, 8.0);
    EXPECT_EQ (late.getBarIndexForQuarter (11.0), 3);

    // A signature that lands on the previous one's start replaces it.
    const BarSignaturesConverter replaced ({ { 4, 4, 0.0 }, { 3, 4, 1.0 } });
    // The 3/4 at quarter 1 moves to the bar line at 0, where the 4/4 already starts, so only the
    // 3/4 remains.
    EXPECT_EQ (replaced.getBarSignaturesCount(), 1);
    EXPECT_EQ (replaced.getBarSignature (0).numerator, 3);

    // Each entry has a zero numerator or denominator. What remains has a numerator of 4 and places
    // quarter 4 in bar 1, as four-quarter bars would.
    const BarSignaturesConverter invalid ({ { 0, 4, 0.0 }, { 3, 0, 1.0 } });
    EXPECT_EQ (invalid.getBarSignature (0).numerator, 4);
    EXPECT_EQ (invalid.getBarIndexForQuarter (4.0), 1);
}

namespace
{
// One beat marker, with bar and beat numbered from 1 and the bar's beat count. The == and <<
// operators let ElementsAre compare markers and print them on failure.
struct ConvertedBeat
{
    int bar, beatInBar, beatsPerBar;
    bool operator== (const ConvertedBeat&) const = default;
};

std::ostream& operator<< (std::ostream& out, const ConvertedBeat& m)
{
    return out << "{bar " << m.bar << ", beat " << m.beatInBar << "/" << m.beatsPerBar << "}";
}

/** The beat walk the ARA song model makes with the converters: whole beats between the
    beat positions of two quarter positions, numbered within their bars. */
std::vector<ConvertedBeat> beatMarkers (const BarSignaturesConverter& bars, double startQuarter, double endQuarter, bool barsOnly)
{
    std::vector<ConvertedBeat> markers;

    // Only whole beats inside the range are visited, from the ceiling of the start beat to the
    // floor of the end beat, both inclusive.
    for (auto beat = (int) std::ceil (bars.getBeatForQuarter (startQuarter)); beat <= (int) std::floor (bars.getBeatForQuarter (endQuarter)); ++beat)
    {
        const auto index = bars.getBarSignatureIndexForBeat (beat);
        const auto& signature = bars.getBarSignature (index);
        // Rebuilds the beat's quarter from its signature, where each beat after those before the
        // signature adds 4/denominator quarters. For example, beat 13 under 6/8 at quarter 8 gives
        // 8 + 5 * 0.5 = 10.5.
        const auto quarter = signature.position + (beat - bars.getBeatsBeforeBarSignature (index)) * 4.0 / signature.denominator;
        // j is the beat's place in its bar: the beats since the signature start, modulo the
        // numerator, rounded to absorb floating error. fmod keeps the sign, so before the
        // signature j can be negative.
        auto j = (int) std::lround (std::fmod ((quarter - signature.position) * signature.denominator / 4.0, signature.numerator));
        // Adding the numerator moves negative places into range. For example, -1 in 4/4 becomes 3,
        // the fourth beat.
        j = (j + signature.numerator) % signature.numerator;

        // With barsOnly set, only the first beat of each bar is kept. Bar indices become 1-based
        // here.
        if (! barsOnly || j == 0)
            markers.push_back ({ bars.getBarIndexForQuarter (quarter) + 1, j + 1, signature.numerator });
    }

    return markers;
}
} // namespace

TEST_F (MusicalContextHost, ThreeFourBarsGiveBeatsOneTwoThree)
{
    SimulatedMusicalContent content;
    // Two quarters per second (120 bpm) under a single 3/4 signature, so each beat is one quarter
    // and each bar is three.
    content.tempoEntries = std::vector<ARAContentTempoEntry> { { 0.0, 0.0 }, { 1.0, 2.0 } };
    content.barSignatures = std::vector<ARAContentBarSignature> { { 3, 4, 0.0 } };
    auto* context = host.addMusicalContext (content);

    const TempoConverter tempo { HostTempoEntryReader (context) };
    const BarSignaturesConverter bars { HostBarSignatureReader (context) };
    const auto startOfBar = tempo.getQuarterForTime (0.0);
    const auto endOfNextBar = tempo.getQuarterForTime (3.0); // 6 quarters: two bars of 3/4

    // Ending just below quarter 6 makes the floor 5, giving beats 0 to 5. At exactly 6 the walk
    // also takes beat 6, the downbeat of bar 3, as the last check shows.
    EXPECT_THAT (beatMarkers (bars, startOfBar, endOfNextBar - 1.0e-6, false),
                 ElementsAre (ConvertedBeat { 1, 1, 3 }, ConvertedBeat { 1, 2, 3 }, ConvertedBeat { 1, 3, 3 },
                              ConvertedBeat { 2, 1, 3 }, ConvertedBeat { 2, 2, 3 }, ConvertedBeat { 2, 3, 3 }));
    EXPECT_THAT (beatMarkers (bars, startOfBar, endOfNextBar - 1.0e-6, true), ElementsAre (ConvertedBeat { 1, 1, 3 }, ConvertedBeat { 2, 1, 3 }));
    EXPECT_EQ (beatMarkers (bars, startOfBar, endOfNextBar, false).back(), (ConvertedBeat { 3, 1, 3 }));
}

//==============================================================================
TEST (PitchInterpretation, NamesRootsOnTheCircleOfFifths)
{
    // The letter follows the fifths order F C G D A E B, with -1 for F and 5 for B. Every seven
    // steps up adds a sharp and every seven steps down adds a flat, so 13 is F## and -14 is Cbb.
    const std::pair<int, const char*> cases[] = {
        { -7, "Cb" }, { -6, "Gb" }, { -5, "Db" }, { -4, "Ab" }, { -3, "Eb" }, { -2, "Bb" }, { -1, "F" }, { 0, "C" },
        { 1, "G" }, { 2, "D" }, { 3, "A" }, { 4, "E" }, { 5, "B" }, { 6, "F#" }, { 7, "C#" },
        { 8, "G#" }, { 13, "F##" }, { -8, "Fb" }, { -14, "Cbb" },
    };

    for (const auto& [index, name] : cases)
        EXPECT_EQ (getRootNameForCircleOfFifthsIndex (index), name) << index;
}

TEST (PitchInterpretation, NamesKeysByTheirModes)
{
    struct Case { ARAContentKeySignature key; const char* name; bool minorThird; };
    // keyOf takes a circle-of-fifths root and the scale's semitone steps above it. Minor keys get
    // an m, major keys the bare root, the five other modes shown their mode name, and a scale
    // matching none of them, like 0 3 4 7, an empty name.
    const Case cases[] = {
        { keyOf (2, minorScale), "Dm", true },
        { keyOf (3, minorScale), "Am", true },
        { keyOf (-1, majorScale), "F", false },
        { keyOf (6, majorScale), "F#", false },
        { keyOf (2, { 0, 2, 3, 5, 7, 9, 10 }), "D Dorian", true },
        { keyOf (4, { 0, 1, 3, 5, 7, 8, 10 }), "E Phrygian", true },
        { keyOf (-1, { 0, 2, 4, 6, 7, 9, 11 }), "F Lydian", false },
        { keyOf (1, { 0, 2, 4, 5, 7, 9, 10 }), "G Mixolydian", false },
        { keyOf (5, { 0, 1, 3, 5, 6, 8, 10 }), "B Locrian", true },
        { keyOf (0, { 0, 3, 4, 7 }), "", true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getNameForKeySignature (c.key), c.name);
        // In every case here the minor-third flag is true exactly when the scale holds 3
        // semitones, even when 4 is also present.
        EXPECT_EQ (keySignatureUsesMinorThird (c.key), c.minorThird) << c.name;
    }
}
