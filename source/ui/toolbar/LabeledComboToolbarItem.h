#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toolbar item made of a right-aligned label and a combo box (the algorithm and
    track choosers). Only for horizontal toolbars. Message thread.
*/
class LabeledComboToolbarItem : public juce::ToolbarItemComponent
{
public:
    LabeledComboToolbarItem (int toolbarItemId, const juce::String& labelText, int labelWidth);

    /** The sizes the toolbar lays the item out with (defaults 80 / 200 / 300). */
    void setToolbarSizes (int minSize, int preferredSize, int maxSize);

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    juce::Label& getLabel() noexcept { return label; }

    bool getToolbarItemSizes (int toolbarDepth, bool isVertical, int& preferredSize, int& minSize, int& maxSize) override;
    void paintButtonArea (juce::Graphics&, int, int, bool, bool) override {}
    void contentAreaChanged (const juce::Rectangle<int>&) override;

private:
    juce::Label label;
    juce::ComboBox comboBox;
    const int labelWidth;
    int minimumSize = 80, preferred = 200, maximumSize = 300;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledComboToolbarItem)
};
