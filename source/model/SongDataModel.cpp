/*
 * Implements the shared part of the song timeline: snapping a time to the quarter-note grid,
 * counting grid cells in a bar, and registering and notifying listeners. snap works in quarter
 * notes through the toQuarters and toSeconds function members, which the constructor binds to the
 * virtual conversions and a derived model may rebind or clear. When either is cleared, or there is
 * no usable grid length, snap returns its input. The snap settings are public fields read on every
 * call, and setSnapGrid is the only setter here that tells the listeners.
 */
#include "model/SongDataModel.h"

#include "model/TempoCache.h"

#include <cmath>
#include <limits>

namespace
{
/** trunc (value) as an int, saturating instead of overflowing. */
int truncateToInt (double value)
{
    // The negated comparison is also true for NaN, which then gives 0; anything at or below the
    // int minimum saturates to that minimum.
    if (! (value > (double) std::numeric_limits<int>::min()))
        return std::isnan (value) ? 0 : std::numeric_limits<int>::min();

    if (value >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    return (int) std::trunc (value);
}

// Rounds a position counted in grid steps by snapRounding: 0 to the nearest step with halves going
// up (2.5 gives 3, -2.5 gives -2), 1 down, 2 up; any other value leaves the position unsnapped.
double roundOnGrid (double f, int rounding)
{
    // Beyond the range of a 64-bit integer (or not a number) a position is left as it is.
    constexpr auto limit = 9.2e18;

    if (! (std::abs (f) < limit))
        return f;

    switch (rounding)
    {
        case 0:  return std::floor (f + 0.5);
        case 1:  return std::floor (f);
        case 2:  return std::ceil (f);
        default: return f;
    }
}
} // namespace

// The lambdas call the virtual conversions only when invoked, after construction, so the derived
// class's overrides are the ones reached.
SongDataModel::SongDataModel()
    : toQuarters ([this] (double seconds) { return secondsToQuarters (seconds); }),
      toSeconds ([this] (double quarters) { return quartersToSeconds (quarters); })
{
}

SongDataModel::~SongDataModel() = default;

int SongDataModel::getSnapMode() const
{
    return snapMode;
}

int SongDataModel::resolveSnapMode (int) const
{
    return snapMode;
}

float SongDataModel::snap (double seconds, int) const
{
    const auto gridLength = getUsableGridLength();

    // Without a time conversion (the ARA model before a context is selected) there is
    // nothing to snap against, so the time stays as it is.
    if (! gridLength.has_value() || toQuarters == nullptr || toSeconds == nullptr)
        return (float) seconds;

    const auto q = toQuarters (seconds);
    const auto g = *gridLength;
    const auto o = snapGridOffset;

    // Worked example: q = 1.3, grid 0.25, offset 0 gives 5.2 steps, nearest is 5, so p = 1.25.
    auto p = roundOnGrid ((q - o) / g, snapRounding) * g + o;

    // With the default period 0.5 and swing 1 (s = 0.5, h = 0.25), p = 1.125 lies in the first
    // half and becomes 1.0 + 0.125 * 0.5 = 1.0625, while p = 1.375 becomes 1.25 + 0.125 * 1.5 =
    // 1.4375.
    if (snapSwing > 0.0)
    {
        const auto m = snapSwingPeriod > 0.0 ? snapSwingPeriod : 0.5;
        const auto s = std::min (snapSwing, 1.0) / 2.0;
        const auto periodStart = std::floor (p / m) * m;
        const auto r = p - periodStart;
        const auto h = m / 2.0;

        p = r >= h ? periodStart + h + (r - h) * (1.0 + s)
                   : periodStart + r * (1.0 - s);
    }

    // Strength 0 or below leaves the time where it is; 0.5 moves it halfway, so q = 1.3 with p =
    // 1.25 gives 1.275 quarters.
    const auto k = snapStrength > 0.0 ? std::min (snapStrength, 1.0) : 0.0;

    return (float) toSeconds (q + (p - q) * k);
}

void SongDataModel::setSnapMode (int mode)
{
    snapMode = mode;
}

int SongDataModel::getGridDivisionsPerBar (int beatsPerBar, int) const
{
    // beatsPerBar is divided as quarter notes: 4 with a grid of 0.25 gives 16; a grid longer than
    // the bar truncates to 0 here.
    if (const auto gridLength = getUsableGridLength())
        return truncateToInt ((double) beatsPerBar / *gridLength);

    return 1;
}

float SongDataModel::getGridLengthAt (double, int) const
{
    return 0.25f;
}

double SongDataModel::adjustTime (double seconds) const
{
    return seconds;
}

bool SongDataModel::isSnapEnabled() const
{
    return snapEnabled;
}

void SongDataModel::setSnapEnabled (bool shouldBeEnabled)
{
    snapEnabled = shouldBeEnabled;
}

float SongDataModel::getDefaultTempo() const
{
    return 120.0f;
}

ara::ARAMusicalContext* SongDataModel::getMusicalContext() const
{
    return nullptr;
}

void SongDataModel::addListener (Listener* listener)
{
    listeners.add (listener);
}

void SongDataModel::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

// Listeners are called synchronously after all three fields are stored, so they already read the
// new grid.
void SongDataModel::setSnapGrid (const juce::String& name, std::optional<double> lengthInQuarters, bool flag)
{
    snapGridName = name;
    snapGridLength = lengthInQuarters;
    snapGridFlag = flag;
    listeners.call (&Listener::songDataChanged);
}

const KeySignatureEntry& SongDataModel::getDefaultKeySignature()
{
    static const KeySignatureEntry defaultEntry;
    return defaultEntry;
}

void SongDataModel::notifySongTimelineChanged()
{
    listeners.call (&Listener::songTimelineChanged);
}

void SongDataModel::notifyKeySignaturesChanged()
{
    listeners.call (&Listener::keySignaturesChanged);
}

std::optional<double> SongDataModel::getUsableGridLength() const
{
    // A zero, negative or non-finite length would divide by zero; it counts as no grid.
    if (snapGridLength.has_value() && std::isfinite (*snapGridLength) && *snapGridLength > 0.0)
        return snapGridLength;

    return std::nullopt;
}

int SongDataModel::getGridCellsInBar (int numerator, int denominator) const
{
    const auto gridLength = getUsableGridLength();

    // Example: 6/8 with a 0.5 grid is 3 quarters, giving 6 cells; 3/4 with a grid of 4 quarters
    // gives 0.75, raised to 1.
    if (! gridLength.has_value() || denominator < 1)
        return 1;

    const auto barQuarters = (double) numerator * 4.0 / (double) denominator;
    return std::max (1, truncateToInt (barQuarters / *gridLength));
}
