/*
 * Filters the document's region sequences against the host's hidden list and gives each shown
 * sequence one display name. The fallback names depend on each sequence's place in the filtered
 * list.
 */
#include "ui/workspaces/AraTrackNames.h"

#include <algorithm>

namespace AraTrackNames
{
std::vector<ara::ARARegionSequence*> shownSequences (const ara::ARADocument& document,
                                                     const std::vector<ara::ARARegionSequence*>& hidden)
{
    std::vector<ara::ARARegionSequence*> shown;

    for (auto* sequence : document.getRegionSequences())
        if (std::find (hidden.begin(), hidden.end(), sequence) == hidden.end())
            shown.push_back (sequence);

    return shown;
}

juce::StringArray names (const std::vector<ara::ARARegionSequence*>& sequences)
{
    juce::StringArray result;

    for (size_t i = 0; i < sequences.size(); ++i)
    {
        const auto& name = sequences[i]->getName();
        // An empty name at index 2 becomes "Track 3". Duplicate names are left as they are and not
        // made unique.
        auto text = ! name.has_value() ? juce::String ("no name")
                  : name->isEmpty()    ? "Track " + juce::String ((int) i + 1)
                                       : *name;
        // A name made only of "|" ends up empty after the removal.
        result.add (text.removeCharacters ("|"));
    }

    return result;
}
} // namespace AraTrackNames
