#pragma once

#include "platform/ara/HostContentReader.h"

#include <vector>

namespace ara
{
/** Converts quarter positions to bars and beats with the host's bar signatures.

    Bar 0 starts at the first signature; bars before it count negative, in the first
    signature. Beats are counted continuously in each signature's denominator unit, 0 at
    the first signature. A signature that does not start on a bar line of the one before it
    is moved to the nearest bar line (one that lands on the previous signature's start
    replaces it); getBarSignature and friends report that effective position. Signatures
    with a numerator or denominator below 1 are ignored; without any, 4/4 from quarter 0.
    Built on the message thread; const calls are safe from any thread.
*/
class BarSignaturesConverter
{
public:
    explicit BarSignaturesConverter (const HostBarSignatureReader& reader);
    explicit BarSignaturesConverter (const std::vector<ARAContentBarSignature>& barSignatures);

    int getBarSignaturesCount() const noexcept { return (int) entries.size(); }
    const ARAContentBarSignature& getBarSignature (int index) const noexcept;
    /** The beat count at the start of signature index. */
    double getBeatsBeforeBarSignature (int index) const noexcept;

    /** The signature in force: the last that starts at or before; the first one before its start. */
    int getBarSignatureIndexForQuarter (double quarterPosition) const noexcept;
    int getBarSignatureIndexForBeat (double beatPosition) const noexcept;
    const ARAContentBarSignature& getBarSignatureForQuarter (double quarterPosition) const noexcept;
    const ARAContentBarSignature& getBarSignatureForBeat (double beatPosition) const noexcept;

    double getBeatForQuarter (double quarterPosition) const noexcept;
    double getQuarterForBeat (double beatPosition) const noexcept;
    int getBarIndexForQuarter (double quarterPosition) const noexcept;
    double getQuarterForBarIndex (int barIndex) const noexcept;

    /** numerator x 4 / denominator. */
    static double getBarLengthInQuarters (const ARAContentBarSignature& signature) noexcept;

private:
    struct Entry
    {
        ARAContentBarSignature signature; // position is the effective start
        int barsBefore = 0;
        double beatsBefore = 0.0;
    };

    void build (std::vector<ARAContentBarSignature> barSignatures);

    template <typename Key>
    int indexFor (double value, Key key) const noexcept;

    std::vector<Entry> entries; // never empty
};
} // namespace ara
