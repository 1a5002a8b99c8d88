#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace testsupport
{
/** An onset F1 the model pipeline measured with an embedded model when it was embedded,
    and the margin CI allows below it: the one line "measured,margin" of a .score.csv file
    that tools/model/make_ci_clips.py writes beside the clip it scored. */
struct MeasuredScore
{
    double measured = -1.0;
    double margin = 0.0;

    bool isValid() const { return measured >= 0.0; }
    double bound() const { return measured - margin; }
};

/** The score in a file; an invalid one when the file is missing or holds something else. */
inline MeasuredScore readMeasuredScore (const juce::File& file)
{
    const auto fields = juce::StringArray::fromTokens (file.loadFileAsString().trim(), ",", "");

    if (fields.size() != 2)
        return {};

    return { fields[0].getDoubleValue(), fields[1].getDoubleValue() };
}

/** A note as an onset score sees it: its onset in seconds and its pitch. */
struct ScoredNote
{
    double onset;
    int pitch;
};

/** Onset F1 with the usual 50 ms tolerance and exact pitch: each reference note matches at
    most one detected note. */
inline double onsetF1 (const std::vector<ScoredNote>& reference, const std::vector<ScoredNote>& detected)
{
    std::vector<bool> used (detected.size(), false);
    int matched = 0;

    for (const auto& known : reference)
    {
        for (size_t i = 0; i < detected.size(); ++i)
        {
            if (! used[i] && detected[i].pitch == known.pitch && std::abs (detected[i].onset - known.onset) <= 0.05)
            {
                used[i] = true;
                ++matched;
                break;
            }
        }
    }

    if (matched == 0)
        return 0.0;

    const auto precision = (double) matched / (double) detected.size();
    const auto recall = (double) matched / (double) reference.size();
    return 2.0 * precision * recall / (precision + recall);
}
} // namespace testsupport
