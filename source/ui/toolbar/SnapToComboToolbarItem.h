#pragma once

#include "ui/toolbar/SnapGridSelector.h"

/** The toolbar's "Snap:" item: a label and a snap grid selector. Only for
    horizontal toolbars. Message thread.
*/
class SnapToComboToolbarItem final : public juce::ToolbarItemComponent
{
public:
    static constexpr int itemId = 7;

    explicit SnapToComboToolbarItem (const juce::String& labelText);

    SnapGridSelector& getSelector() noexcept { return selector; }

    bool getToolbarItemSizes (int toolbarDepth, bool isVertical, int& preferredSize, int& minSize, int& maxSize) override;
    void paintButtonArea (juce::Graphics&, int, int, bool, bool) override {}
    void contentAreaChanged (const juce::Rectangle<int>&) override;

private:
    juce::Label label;
    SnapGridSelector selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapToComboToolbarItem)
};
