#pragma once

#include <juce_core/juce_core.h>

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
} // namespace testsupport
