/*
 * Puts a right-aligned label and a snap grid selector side by side in one toolbar item, which
 * offers sizes only to horizontal toolbars.
 */
#include "ui/toolbar/SnapToComboToolbarItem.h"

SnapToComboToolbarItem::SnapToComboToolbarItem (const juce::String& labelText)
    : juce::ToolbarItemComponent (itemId, labelText, false)
{
    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    label.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (label);
    addAndMakeVisible (selector);
    setSize (150, 28);
}

bool SnapToComboToolbarItem::getToolbarItemSizes (int, bool isVertical, int& preferredSize, int& minSize, int& maxSize)
{
    // Returning false gives a vertical toolbar no sizes for this item.
    if (isVertical)
        return false;

    minSize = 80;
    preferredSize = maxSize = 150;
    return true;
}

void SnapToComboToolbarItem::contentAreaChanged (const juce::Rectangle<int>&)
{
    const int available = juce::jmax (0, getWidth() - 12);
    const int height = juce::jmax (0, getHeight() - 4);
    // At the default 150 by 28 size: available is 138 and height 24, so the label column is 46.
    // The label is 42 wide at x 6, and the selector is 92 wide from x 52 at y 2.
    const int labelColumn = juce::jmin (available / 3, 80);
    label.setBounds (6, 2, labelColumn < 5 ? 0 : labelColumn - 4, height);
    selector.setBounds (labelColumn + 6, height / 2 - 10, available - labelColumn, 24);
}
