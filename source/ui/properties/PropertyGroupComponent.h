#pragma once

#include "ui/properties/ContentViewHeader.h"
#include "ui/properties/PropertyListBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>

class InfoButton;

/** Property rows under a description, each row with a tooltip led by an info button.
    The group owns its rows and info buttons. Message thread only.
*/
class PropertyGroupComponent : public juce::Component
{
public:
    explicit PropertyGroupComponent (const juce::String& description);
    ~PropertyGroupComponent() override;

    /** Replaces the rows with the builder's. */
    void setProperties (PropertyListBuilder& builder);

    /** Lays the rows out in the area and sizes the group to them (at least the area's
        height); returns the height used. */
    int layoutProperties (juce::Rectangle<int> area);

    int getNumRows() const noexcept { return rows.size(); }
    juce::PropertyComponent* getRow (int index) const noexcept { return rows[index]; }

    /** The info button of the row, null for a row without a tooltip. */
    InfoButton* getInfoButton (int rowIndex) const;

    void paint (juce::Graphics&) override;

private:
    ContentViewHeader header;
    static constexpr int headerHeight = 0;
    juce::OwnedArray<juce::PropertyComponent> rows;
    juce::OwnedArray<InfoButton> infoButtons;
    juce::Array<int> infoButtonRows;
    juce::AttributedString description;
    juce::TextLayout descriptionLayout;
    const juce::Font nameFont { 14.0f, juce::Font::bold };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyGroupComponent)
};
