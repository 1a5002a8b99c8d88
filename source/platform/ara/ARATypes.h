#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

/** The project's own ARA layer: model objects, document-controller hooks, host access
    and renderers, written in place of the ARA SDK and the framework's ARA classes, which
    this build cannot use. Names follow the framework's so that code reads the same.
*/
namespace ara
{
/** An opaque reference the host gives for one of its own objects; the layer hands it back
    unchanged when it calls the host about that object. */
using ARAHostRef = const void*;

/** Kinds of content an object can describe. The values are the interface's own, and the
    order of allContentTypes is the table order that factory bit masks index. */
enum class ARAContentType : juce::int32
{
    notes = 10,
    tempoEntries = 20,
    barSignatures = 21,
    staticTuning = 31,
    keySignatures = 42,
    sheetChords = 45
};

inline constexpr std::array<ARAContentType, 6> allContentTypes {
    ARAContentType::notes, ARAContentType::tempoEntries, ARAContentType::barSignatures,
    ARAContentType::staticTuning, ARAContentType::keySignatures, ARAContentType::sheetChords
};

/** How trustworthy a piece of content is. */
enum class ARAContentGrade : juce::int32
{
    initial = 0,
    detected = 1,
    adjusted = 2,
    approved = 3
};

/** Raw content-update flags: each set bit says that one scope did NOT change. */
using ARAContentUpdateFlags = juce::int32;

namespace ContentUpdateFlags
{
    inline constexpr ARAContentUpdateFlags everythingChanged = 0;
    inline constexpr ARAContentUpdateFlags signalScopeRemainsUnchanged = 1;
    inline constexpr ARAContentUpdateFlags notesScopeRemainsUnchanged = 2;
    inline constexpr ARAContentUpdateFlags timingScopeRemainsUnchanged = 4;
    inline constexpr ARAContentUpdateFlags tuningScopeRemainsUnchanged = 8;
    inline constexpr ARAContentUpdateFlags harmonicScopeRemainsUnchanged = 16;

    /** Every scope but the notes unchanged (29): what a new note analysis changes. */
    inline constexpr ARAContentUpdateFlags onlyNotesChanged = signalScopeRemainsUnchanged
                                                            | timingScopeRemainsUnchanged
                                                            | tuningScopeRemainsUnchanged
                                                            | harmonicScopeRemainsUnchanged;
} // namespace ContentUpdateFlags

/** The scopes a content update touches, built from raw flags. */
class ARAContentUpdateScopes
{
public:
    constexpr ARAContentUpdateScopes (ARAContentUpdateFlags rawFlags = ContentUpdateFlags::everythingChanged) noexcept
        : flags (rawFlags) {}

    static constexpr ARAContentUpdateScopes everythingIsAffected() noexcept { return {}; }
    static constexpr ARAContentUpdateScopes onlyNotesAreAffected() noexcept { return { ContentUpdateFlags::onlyNotesChanged }; }

    constexpr ARAContentUpdateFlags getFlags() const noexcept { return flags; }

    constexpr bool affectSamples() const noexcept   { return isAffected (ContentUpdateFlags::signalScopeRemainsUnchanged); }
    constexpr bool affectNotes() const noexcept     { return isAffected (ContentUpdateFlags::notesScopeRemainsUnchanged); }
    constexpr bool affectTiming() const noexcept    { return isAffected (ContentUpdateFlags::timingScopeRemainsUnchanged); }
    constexpr bool affectTuning() const noexcept    { return isAffected (ContentUpdateFlags::tuningScopeRemainsUnchanged); }
    constexpr bool affectHarmonies() const noexcept { return isAffected (ContentUpdateFlags::harmonicScopeRemainsUnchanged); }

    constexpr bool operator== (const ARAContentUpdateScopes&) const noexcept = default;

private:
    constexpr bool isAffected (ARAContentUpdateFlags unchangedBit) const noexcept { return (flags & unchangedBit) == 0; }

    ARAContentUpdateFlags flags;
};

/** A host colour, each channel from 0 to 1. */
struct ARAColor
{
    float r = 0.0f, g = 0.0f, b = 0.0f;

    bool operator== (const ARAColor&) const noexcept = default;

    /** The opaque ARGB colour (alpha 1.0) the rest of the system draws with. */
    juce::Colour toColour() const noexcept { return juce::Colour::fromFloatRGBA (r, g, b, 1.0f); }
};

/** A span of time in seconds; passed as a pointer where "no range" means everything. */
struct ARAContentTimeRange
{
    double start = 0.0;
    double duration = 0.0;
};

/** One note of note content, in the interface's field order. */
struct ARAContentNote
{
    float frequency = 0.0f;
    juce::int32 pitchNumber = 0;
    float volume = 0.0f;
    double startPosition = 0.0;
    double attackDuration = 0.0;
    double noteDuration = 0.0;
    double signalDuration = 0.0;
};

/** One point of a tempo map: a time in seconds and the quarter position there. */
struct ARAContentTempoEntry
{
    double timePosition = 0.0;
    double quarterPosition = 0.0;
};

/** A bar signature starting at a quarter position. */
struct ARAContentBarSignature
{
    juce::int32 numerator = 4;
    juce::int32 denominator = 4;
    double position = 0.0;
};

/** A key signature starting at a quarter position. The root is an index on the circle of
    fifths (0 = C, 1 = G, -1 = F); intervals[k] is non-zero when the pitch class k semitones
    above the root is used. The name is optional host text (null when absent). */
struct ARAContentKeySignature
{
    juce::int32 root = 0;
    std::array<juce::uint8, 12> intervals {};
    const char* name = nullptr;
    double position = 0.0;
};

/** Phases of an audio source's analysis, as the host is told them. */
enum class ARAAnalysisProgressState
{
    started,
    updated,
    completed
};

/** Playback transformations a plug-in may support; this system supports none. */
using ARAPlaybackTransformationFlags = juce::int32;
inline constexpr ARAPlaybackTransformationFlags noPlaybackTransformations = 0;

/** The roles a plug-in instance can play for a document controller. */
using ARAPlugInInstanceRoleFlags = juce::int32;

namespace PlugInInstanceRole
{
    inline constexpr ARAPlugInInstanceRoleFlags playbackRenderer = 1;
    inline constexpr ARAPlugInInstanceRoleFlags editorRenderer = 2;
    inline constexpr ARAPlugInInstanceRoleFlags editorView = 4;
    inline constexpr ARAPlugInInstanceRoleFlags all = playbackRenderer | editorRenderer | editorView;
} // namespace PlugInInstanceRole

/** A property of a "will update" call whose value may be absent: the outer optional says
    whether the host's properties carry the field at all, the inner one whether the value
    is present. A field the host leaves out keeps the object's current value. */
template <typename ValueType>
using ARAPropertyField = std::optional<std::optional<ValueType>>;

/** A processing algorithm offered to the host (this system offers none). */
struct ARAProcessingAlgorithmProperties
{
    juce::String persistentID;
    juce::String name;
};
} // namespace ara
