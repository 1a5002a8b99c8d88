/*
 * Lays out a note name at most once per pitch and spelling for the current font, and reuses its
 * glyphs whenever it is drawn.
 */
#include "noteeditor/notelayer/NoteLabelCache.h"

#include "noteeditor/piano/MidiNoteName.h"

const NoteLabelCache::Label* NoteLabelCache::find (int pitch, bool useFlats, const juce::Font& wanted)
{
    // Outside 0–127 nothing is drawn.
    if (pitch < 0 || pitch > 127)
        return nullptr;

    if (wanted != font)
    {
        font = wanted;

        for (auto& label : labels)
            label.reset();
    }

    // Two slots per pitch, sharp then flat: pitch 60 with flats uses slot 121.
    auto& label = labels[(size_t) (pitch * 2 + (useFlats ? 1 : 0))];

    if (! label.has_value())
    {
        label.emplace();
        label->glyphs.addLineOfText (font, midiNoteName (pitch, useFlats), 0.0f, 0.0f);
        label->bounds = label->glyphs.getBoundingBox (0, -1, true);
    }

    return &*label;
}

bool NoteLabelCache::drawCentred (juce::Graphics& g, int pitch, bool useFlats, const juce::Font& wanted,
                                  juce::Rectangle<float> area)
{
    const auto* label = find (pitch, useFlats, wanted);

    if (label == nullptr || label->bounds.getWidth() > area.getWidth())
        return false;

    // Shifts the glyphs so that their box's centre lands on the area's centre.
    const auto origin = area.getCentre() - label->bounds.getCentre();
    label->glyphs.draw (g, juce::AffineTransform::translation (origin));
    return true;
}
