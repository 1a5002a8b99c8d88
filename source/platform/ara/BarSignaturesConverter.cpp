/*
 * Builds a table of bar signatures once and then converts between quarters, beats and bars. Each
 * entry holds the signature's effective start in quarters plus the bars and beats counted before
 * it. Every later entry starts a whole positive number of bars after the one before it, so start
 * quarter, beats before and bars before all rise strictly along the table. A lookup can therefore
 * binary-search on any of these keys, find the entry in force, and interpolate linearly inside it.
 * Positions before the first entry fall back to entry 0.
 */
#include "platform/ara/BarSignaturesConverter.h"

#include <algorithm>
#include <cmath>

namespace ara
{
namespace
{
    // Positions from the host and from tempo conversion carry rounding noise; a quarter
    // position this close below a bar line counts as on it.
    constexpr double positionTolerance = 1.0e-9;

    // Copies every event the host reader reports, in index order, into a plain vector so both
    // constructors share build.
    std::vector<ARAContentBarSignature> readAll (const HostBarSignatureReader& reader)
    {
        std::vector<ARAContentBarSignature> result;

        for (juce::int32 i = 0; i < reader.getEventCount(); ++i)
            result.push_back (reader.getDataForEvent (i));

        return result;
    }
} // namespace

BarSignaturesConverter::BarSignaturesConverter (const HostBarSignatureReader& reader)
{
    build (readAll (reader));
}

BarSignaturesConverter::BarSignaturesConverter (const std::vector<ARAContentBarSignature>& barSignatures)
{
    build (barSignatures);
}

double BarSignaturesConverter::getBarLengthInQuarters (const ARAContentBarSignature& signature) noexcept
{
    // Example: a 6/8 bar is 6 × 4 / 8 = 3 quarters, and a 4/4 bar is 4.
    return signature.numerator * 4.0 / signature.denominator;
}

void BarSignaturesConverter::build (std::vector<ARAContentBarSignature> barSignatures)
{
    // Drops signatures that would give a zero or negative bar length, or a non-finite position
    // that would break sorting and the bar arithmetic. The stable sort keeps host order for equal
    // positions, so the later of two equal positions wins in the merge below.
    barSignatures.erase (std::remove_if (barSignatures.begin(), barSignatures.end(),
                                         [] (const auto& s) { return s.numerator < 1 || s.denominator < 1 || ! std::isfinite (s.position); }),
                         barSignatures.end());
    std::stable_sort (barSignatures.begin(), barSignatures.end(), [] (const auto& a, const auto& b) { return a.position < b.position; });

    // Keeps entries non-empty, which every lookup and clamp relies on.
    if (barSignatures.empty())
        barSignatures.push_back ({ 4, 4, 0.0 });

    for (const auto& signature : barSignatures)
    {
        if (entries.empty())
        {
            // The first surviving signature defines bar 0 and beat 0 at its own position.
            entries.push_back ({ signature, 0, 0.0 });
            continue;
        }

        const auto& previous = entries.back();
        const auto barLength = getBarLengthInQuarters (previous.signature);
        // Counts whole bars of the previous signature up to this one, rounding to the nearest bar
        // line. Example: previous 4/4 at 0 and next at 9.0 gives 9 / 4 = 2.25, rounded to 2, so it
        // starts at quarter 8. Next at 10.0 gives 2.5, which lround rounds away from zero to 3, so
        // it starts at quarter 12.
        const auto bars = (int) std::lround ((signature.position - previous.signature.position) / barLength);

        // A signature that rounds onto or before the previous effective start replaces that
        // entry's numerator and denominator. It keeps the entry's start, bar count and beat count,
        // so the keys stay strictly increasing.
        if (bars <= 0)
        {
            entries.back().signature = { signature.numerator, signature.denominator, previous.signature.position };
            continue;
        }

        // Beats grow by the previous numerator per bar because beats count in each signature's own
        // denominator unit; two bars of 6/8 add 12 beats.
        entries.push_back ({ { signature.numerator, signature.denominator, previous.signature.position + bars * barLength },
                             previous.barsBefore + bars,
                             previous.beatsBefore + bars * previous.signature.numerator });
    }
}

template <typename Key>
int BarSignaturesConverter::indexFor (double value, Key key) const noexcept
{
    // upper_bound finds the first entry whose key is greater than value, so the entry just before
    // it is the last one starting at or before value.
    const auto after = std::upper_bound (entries.begin(), entries.end(), value,
                                         [key] (double v, const Entry& e) { return v < key (e); });
    // When value lies before the first entry, after equals begin; the max with 1 then turns the
    // result into index 0, so that region uses the first signature.
    return (int) juce::jmax ((std::ptrdiff_t) 1, after - entries.begin()) - 1;
}

const ARAContentBarSignature& BarSignaturesConverter::getBarSignature (int index) const noexcept
{
    // Out-of-range indices are clamped to the first or last entry.
    return entries[(size_t) juce::jlimit (0, getBarSignaturesCount() - 1, index)].signature;
}

double BarSignaturesConverter::getBeatsBeforeBarSignature (int index) const noexcept
{
    return entries[(size_t) juce::jlimit (0, getBarSignaturesCount() - 1, index)].beatsBefore;
}

int BarSignaturesConverter::getBarSignatureIndexForQuarter (double quarterPosition) const noexcept
{
    // The tolerance lets a quarter that arrives as 7.9999999999 for a bar line at 8 select the
    // signature that starts at 8.
    return indexFor (quarterPosition + positionTolerance, [] (const Entry& e) { return e.signature.position; });
}

int BarSignaturesConverter::getBarSignatureIndexForBeat (double beatPosition) const noexcept
{
    return indexFor (beatPosition + positionTolerance, [] (const Entry& e) { return e.beatsBefore; });
}

const ARAContentBarSignature& BarSignaturesConverter::getBarSignatureForQuarter (double quarterPosition) const noexcept
{
    return getBarSignature (getBarSignatureIndexForQuarter (quarterPosition));
}

const ARAContentBarSignature& BarSignaturesConverter::getBarSignatureForBeat (double beatPosition) const noexcept
{
    return getBarSignature (getBarSignatureIndexForBeat (beatPosition));
}

double BarSignaturesConverter::getBeatForQuarter (double quarterPosition) const noexcept
{
    const auto& entry = entries[(size_t) getBarSignatureIndexForQuarter (quarterPosition)];
    // Example: 4/4 from 0 for two bars, then 6/8 at quarter 8 with beatsBefore 8. Quarter 9.5
    // gives 8 + 1.5 × 8 / 4 = 11. Quarters before the first signature give negative beats.
    return entry.beatsBefore + (quarterPosition - entry.signature.position) * entry.signature.denominator / 4.0;
}

double BarSignaturesConverter::getQuarterForBeat (double beatPosition) const noexcept
{
    const auto& entry = entries[(size_t) getBarSignatureIndexForBeat (beatPosition)];
    // The inverse of getBeatForQuarter: with the same table, beat 11 gives 8 + 3 × 4 / 8 = 9.5.
    return entry.signature.position + (beatPosition - entry.beatsBefore) * 4.0 / entry.signature.denominator;
}

int BarSignaturesConverter::getBarIndexForQuarter (double quarterPosition) const noexcept
{
    const auto& entry = entries[(size_t) getBarSignatureIndexForQuarter (quarterPosition)];
    const auto barsIn = (quarterPosition - entry.signature.position) / getBarLengthInQuarters (entry.signature);
    // floor makes bars before the first signature negative; in 4/4 from 0, quarter −1 gives −0.25,
    // which floors to bar −1. The tolerance keeps a bar line reached with rounding noise in the
    // new bar.
    return entry.barsBefore + (int) std::floor (barsIn + positionTolerance);
}

double BarSignaturesConverter::getQuarterForBarIndex (int barIndex) const noexcept
{
    // Bar indices are whole, so the search uses barsBefore as the key with no tolerance. Example:
    // with 4/4 for two bars then 6/8 at quarter 8, bar 3 gives 8 + 1 × 3 = 11.
    const auto index = indexFor ((double) barIndex, [] (const Entry& e) { return (double) e.barsBefore; });
    const auto& entry = entries[(size_t) index];
    return entry.signature.position + (barIndex - entry.barsBefore) * getBarLengthInQuarters (entry.signature);
}
} // namespace ara
