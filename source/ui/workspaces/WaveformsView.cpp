/*
 * Stacks the child rows from top to bottom, each at most rowHeight tall. While there are no rows
 * it paints a grey background with a message. Wheel scrolling is forwarded to the note editor when
 * one is set and enabled.
 */
#include "ui/workspaces/WaveformsView.h"

#include "noteeditor/editor/NoteEditor.h"

WaveformsView::WaveformsView()
    : WaveformsView ("Select a track to edit")
{
}

WaveformsView::WaveformsView (const juce::String& textWhileEmpty)
    : emptyText (textWhileEmpty)
{
}

void WaveformsView::layoutRows()
{
    int y = 0;

    for (auto* row : getChildren())
    {
        // Rows past the bottom get height 0. With rowHeight 100 and a height of 250, the rows are
        // 100, 100, 50 and 0.
        const auto height = juce::jlimit (0, rowHeight, getHeight() - y);
        row->setBounds (0, y, getWidth(), height);
        y += height;
    }
}

void WaveformsView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));

    if (getNumChildComponents() > 0)
        return;

    g.setColour (juce::Colours::white);
    g.setFont (20.0f);
    g.drawFittedText (emptyText, getLocalBounds(), juce::Justification::centred, 1);
}

void WaveformsView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (noteEditor != nullptr && noteEditor->isEnabled())
        noteEditor->mouseWheelMove (event.getEventRelativeTo (noteEditor), wheel);
    else
        juce::Component::mouseWheelMove (event, wheel);
}

WaveformsViewNonAra::WaveformsViewNonAra()
    : WaveformsView ("Press Capture button and DAW play to start capturing audio for analysis")
{
}
