#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

/** Note names laid out once per pitch and spelling for one font, so that painting thousands
    of notes lays out no text: drawing a cached name only places its glyphs. A new font
    starts the cache afresh.

    Message thread only.
*/
class NoteLabelCache
{
public:
    NoteLabelCache() = default;

    /** Draws the pitch's name centred in the area when the whole name fits its width (a name
        cut to its first letters would name another note); returns whether it was drawn. */
    bool drawCentred (juce::Graphics& g, int pitch, bool useFlats, const juce::Font& font, juce::Rectangle<float> area);

private:
    struct Label
    {
        juce::GlyphArrangement glyphs;
        juce::Rectangle<float> bounds;
    };

    const Label* find (int pitch, bool useFlats, const juce::Font& font);

    juce::Font font;
    std::array<std::optional<Label>, 256> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteLabelCache)
};
