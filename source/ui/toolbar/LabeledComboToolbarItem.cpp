/*
 * Pairs a label and a combo box inside one toolbar item. The toolbar asks for its sizes through
 * getToolbarItemSizes, which uses the values set by setToolbarSizes and refuses vertical toolbars,
 * then calls contentAreaChanged, which splits the width between the two.
 */
#include "ui/toolbar/LabeledComboToolbarItem.h"

LabeledComboToolbarItem::LabeledComboToolbarItem (int toolbarItemId, const juce::String& labelText, int widthOfLabel)
    : juce::ToolbarItemComponent (toolbarItemId, labelText, false), labelWidth (widthOfLabel)
{
    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    label.setMinimumHorizontalScale (0.7f);
    comboBox.setEditableText (false);
    comboBox.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
    addAndMakeVisible (comboBox);
    setSize (220, 28);
}

void LabeledComboToolbarItem::setToolbarSizes (int minSize, int preferredSize, int maxSize)
{
    minimumSize = minSize;
    preferred = preferredSize;
    maximumSize = maxSize;
}

bool LabeledComboToolbarItem::getToolbarItemSizes (int, bool isVertical, int& preferredSize, int& minSize, int& maxSize)
{
    // Returning false tells the toolbar the item cannot be laid out vertically.
    if (isVertical)
        return false;

    preferredSize = preferred;
    minSize = minimumSize;
    maxSize = maximumSize;
    return true;
}

void LabeledComboToolbarItem::contentAreaChanged (const juce::Rectangle<int>&)
{
    // 6 px margins on both sides; with width 220, height 28 and labelWidth 80 the label gets (6,
    // 2, 80, 24) and the combo (86, 2, 128, 24).
    const int available = juce::jmax (0, getWidth() - 12);
    const int height = juce::jmax (0, getHeight() - 4);
    const int widthOfLabel = juce::jmin (available, labelWidth);
    label.setBounds (6, 2, widthOfLabel, height);
    // The combo's top is height / 2 - 10, so its fixed 24 px height stays roughly centred.
    comboBox.setBounds (6 + widthOfLabel, height / 2 - 10, available - widthOfLabel, 24);
}
