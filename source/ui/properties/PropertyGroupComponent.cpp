/*
 * Lays out property rows taken over from a PropertyListBuilder under a wrapped description, adding
 * an info button beside each row that has a tooltip. setProperties moves the rows in and records
 * which row each info button belongs to; layoutProperties then stacks the rows, grows rows whose
 * names need more lines, and sizes the group. paint draws the description at the same place
 * layoutProperties left free for it.
 */
#include "ui/properties/PropertyGroupComponent.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/widgets/InfoButton.h"

namespace
{
/** Rows whose controls stay one line high when the name needs more lines. */
bool keepsOneLineControls (juce::PropertyComponent& row)
{
    // Multi-line text rows are left to grow with the row; single-line text, choice, button and
    // boolean rows keep one-line controls.
    if (auto* text = dynamic_cast<juce::TextPropertyComponent*> (&row))
        return ! text->isTextEditorMultiLine();

    return dynamic_cast<juce::ChoicePropertyComponent*> (&row) != nullptr
        || dynamic_cast<juce::ButtonPropertyComponent*> (&row) != nullptr
        || dynamic_cast<juce::BooleanPropertyComponent*> (&row) != nullptr;
}
} // namespace

PropertyGroupComponent::PropertyGroupComponent (const juce::String& descriptionText)
{
    // headerHeight is 0, so the header takes no space and the layout starts 10 px from the top.
    header.setSize (0, headerHeight);
    addAndMakeVisible (header);

    description.setJustification (juce::Justification::centredLeft);
    description.setLineSpacing (5.0f);
    // The description colour is read once, here; a later colour change does not reach the text.
    description.append (descriptionText, juce::Font (18.0f),
                        findColour (ZernoLookAndFeel::textColourId));
}

PropertyGroupComponent::~PropertyGroupComponent() = default;

void PropertyGroupComponent::setProperties (PropertyListBuilder& builder)
{
    // Old children, info buttons and their row indices are cleared together so the two parallel
    // arrays stay in step.
    removeAllChildren();
    infoButtons.clear();
    infoButtonRows.clear();
    rows.clear();

    // Removing from the front moves each row out of the builder in order, leaving the builder
    // empty and this group the only owner.
    while (! builder.rows.isEmpty())
        rows.add (builder.rows.removeAndReturn (0));

    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows[i];
        addAndMakeVisible (row);

        const auto tooltip = row->getTooltip();

        if (tooltip.isNotEmpty())
        {
            addAndMakeVisible (infoButtons.add (new InfoButton (tooltip)));
            // infoButtonRows[k] is the row index of infoButtons[k]; rows without a tooltip get no
            // entry.
            infoButtonRows.add (i);
        }

        if (auto* multiChoice = dynamic_cast<juce::MultiChoicePropertyComponent*> (row))
            multiChoice->onHeightChange = [this]
            {
                if (auto* parent = getParentComponent())
                    parent->parentSizeChanged();
            };
    }
}

InfoButton* PropertyGroupComponent::getInfoButton (int rowIndex) const
{
    // Returns null when the row has no info button or the index is out of range.
    const auto index = infoButtonRows.indexOf (rowIndex);
    return index >= 0 ? infoButtons[index] : nullptr;
}

int PropertyGroupComponent::layoutProperties (juce::Rectangle<int> area)
{
    auto y = 10;

    if (headerHeight > 0)
    {
        header.setBounds (0, 0, area.getWidth(), headerHeight);
        y = header.getBottom() + 10;
    }

    // The description wraps 40 px narrower than the area, matching the 20 px margins paint uses.
    descriptionLayout.createLayout (description, static_cast<float> (area.getWidth() - 40));

    if (const auto descriptionHeight = static_cast<int> (descriptionLayout.getHeight()); descriptionHeight > 0)
        y += descriptionHeight + 10;

    const auto width = area.getWidth();

    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows[i];

        // A name wider than the label column gets more lines; the column is half the
        // row's previous width, at most 200 px.
        const auto nameWidth = static_cast<int> (std::ceil (nameFont.getStringWidthFloat (row->getName())));
        // A row 400 px wide with a 450 px name gives a 200 px column and 2 extra lines, so a 25 px
        // row becomes 75 px. A row not yet sized has width 0 and gets no extra lines.
        const auto column = juce::jmin (row->getWidth() / 2, 200);
        const auto extraLines = column != 0 ? nameWidth / column : 0;
        const auto rowHeight = (extraLines + 1) * row->getPreferredHeight();

        if (auto* info = getInfoButton (i))
            info->setBounds (juce::Rectangle<int> (16, 16).withCentre ({ 16, y + rowHeight / 2 }));

        // Rows start 40 px in, leaving room for the info button, and stop 10 px before the right
        // edge.
        row->setBounds (40, y, width - 50, rowHeight);

        if (keepsOneLineControls (*row))
            for (auto* child : row->getChildren())
                child->setBounds (child->getBounds().withSizeKeepingCentre (child->getWidth(), row->getPreferredHeight()));

        y += rowHeight + 10;
    }

    // The group is at least as tall as the area, but the return value is the height the rows
    // actually use.
    setBounds (area.getX(), area.getY(), area.getWidth(), juce::jmax (y, area.getHeight()));
    return y;
}

void PropertyGroupComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZernoLookAndFeel::controlBackgroundColourId));
    // The description is drawn at y = headerHeight + 10, the same place layoutProperties starts
    // it.
    descriptionLayout.draw (g, juce::Rectangle<int> (20, headerHeight + 10, juce::jmax (0, getWidth() - 40),
                                                     juce::jmax (0, static_cast<int> (descriptionLayout.getHeight())))
                                   .toFloat());
}
