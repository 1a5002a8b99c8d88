/*
 * Draws the "Drag MIDI" patch and, on a press, asks its provider for a freshly written MIDI file
 * and starts an external drag of it. Paint and cursor follow the enabled state, and mouseDown
 * refuses to drag unless the provider is set and its path names an existing absolute file.
 */
#include "ui/headers/MidiDragSourceControl.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

MidiDragSourceControl::MidiDragSourceControl()
{
    setSize (100, 24);
    setTooltip ("Drag from here into another app (DAW) that supports midi.");
}

void MidiDragSourceControl::paint (juce::Graphics& g)
{
    const auto accent = findColour (ZernoLookAndFeel::accentColourId);
    // Disabled, the patch is grey with a level of at most 0.7; for example, an accent of
    // brightness 0.9 gives grey 0.7, and one of 0.5 gives grey 0.5.
    g.setColour (isEnabled() ? accent : juce::Colour::greyLevel (juce::jmin (0.7f, accent.getBrightness())));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setColour (juce::Colour (0xff000000));
    g.drawText ("Drag MIDI", getLocalBounds(), juce::Justification::centred, true);
}

void MidiDragSourceControl::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void MidiDragSourceControl::mouseExit (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    auto* parent = getParentComponent();
    // The hand cursor is replaced by the parent's cursor, or the normal one without a parent.
    setMouseCursor (parent != nullptr ? parent->getMouseCursor() : juce::MouseCursor::NormalCursor);
}

void MidiDragSourceControl::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled() || fileProvider == nullptr)
        return;

    // Only a file that was really written is handed to the other application.
    const auto path = fileProvider();

    // An empty, relative or missing path ends the press silently; the provider is expected to
    // report its own failure.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return;

    startFileDrag (path);
}

void MidiDragSourceControl::startFileDrag (const juce::String& path)
{
    // The false argument lets the receiving application copy the file but not move it.
    juce::DragAndDropContainer::performExternalDragDropOfFiles (juce::StringArray (path), false, this);
}
