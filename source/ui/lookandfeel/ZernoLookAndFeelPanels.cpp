/*
 * Paints the toolbar, tab buttons, group boxes, property rows and file-browser rows for
 * ZernoLookAndFeel, and lays out the file browser. The toolbar background draws one rounded pill
 * behind each fixed run of item ids. A group is skipped when its first or last item cannot be
 * found. Toolbar buttons, except the logo item, are filled only while hovered, pressed or toggled
 * on. Tab buttons reuse getTintedFaceColour, and the front tab is marked with a focus-coloured
 * rule along its bottom. The file-browser row and layout code splits the width between the name,
 * size, date and an optional preview pane.
 */
#include "ui/lookandfeel/ZernoLookAndFeel.h"

namespace
{
// Each group spans a run of item ids from first to last. The offsets shift the pill's left and
// right edges in pixels.
struct ToolbarGroup
{
    int firstItemId;
    int lastItemId;
    int leftOffset;
    int rightOffset;
};

// Track selector with follow-DAW, algorithm with re-analyse, and the snap selector.
constexpr ToolbarGroup toolbarGroups[] = {
    { 3, 4, 18, -4 },
    { 5, 6, 15, -2 },
    { 7, 7, 15, -6 },
};

constexpr int logoItemId = 1;

// This is a linear search where the first match wins, and it returns null when no item has the id.
juce::ToolbarItemComponent* findToolbarItem (juce::Toolbar& toolbar, int itemId)
{
    for (int i = 0; i < toolbar.getNumItems(); ++i)
        if (auto* item = toolbar.getItemComponent (i); item != nullptr && item->getItemId() == itemId)
            return item;

    return nullptr;
}

juce::Colour withAlphaScaled (juce::Colour colour, float factor)
{
    // The existing alpha byte is scaled, rounded and capped at 255. For example, alpha 200 with
    // factor 0.6 gives 120.
    return colour.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor))));
}

juce::Colour disabledTint (juce::Colour base)
{
    return base.overlaidWith (juce::Colour (0xff808080).withAlpha (0.3f));
}
} // namespace

void ZernoLookAndFeel::paintToolbarBackground (juce::Graphics& g, int, int, juce::Toolbar& toolbar)
{
    g.setColour (findColour (toolbarBackgroundColourId));

    for (const auto& group : toolbarGroups)
    {
        auto* first = findToolbarItem (toolbar, group.firstItemId);
        auto* last = findToolbarItem (toolbar, group.lastItemId);

        if (first == nullptr || last == nullptr)
            continue;

        // Each pill is 30 px tall and centred on the first item's vertical middle. It reaches 11
        // px past each end, plus the group offsets. For example, a first item at x 100 with left
        // offset 18 gives a left edge at 107.
        const auto x = first->getX() + group.leftOffset - 11;
        const auto y = first->getY() + first->getHeight() / 2 - 15;
        const auto width = last->getRight() + group.rightOffset + 11 - x;
        g.fillRoundedRectangle (juce::Rectangle<int> (x, y, width, 30).toFloat(), 15.0f);
    }
}

void ZernoLookAndFeel::paintToolbarButtonBackground (juce::Graphics& g, int width, int height, bool isMouseOver,
                                                     bool isMouseDown, juce::ToolbarItemComponent& item)
{
    // The logo item never gets a background.
    if (item.getItemId() == logoItemId)
        return;

    const auto base = findColour (toolbarButtonBaseColourId);
    const auto highlight = findColour (highlightColourId);

    if (isMouseOver || isMouseDown)
    {
        // Pressing uses a weaker highlight alpha (0.08) than hovering (0.32). Disabled items get a
        // grey tint instead.
        const auto colour = item.isEnabled() ? base.overlaidWith (highlight.withAlpha (isMouseDown ? 0.08f : 0.32f))
                                             : disabledTint (base);
        g.setColour (colour);
        // The highlight leaves 12 px clear at the top and bottom, and jmax guards short items.
        g.fillRoundedRectangle (juce::Rectangle<int> (0, 12, juce::jmax (0, width), juce::jmax (0, height - 24)).toFloat(), 4.0f);
    }
    else if (item.getToggleState())
    {
        g.setColour (base.overlaidWith (highlight.withAlpha (0.32f)));
        // The toggled fill extends 1 px past each side, unlike the hover fill.
        g.fillRoundedRectangle (juce::Rectangle<int> (-1, 12, width + 2, juce::jmax (0, height - 24)).toFloat(), 4.0f);
    }
}

void ZernoLookAndFeel::paintToolbarButtonLabel (juce::Graphics& g, int x, int y, int width, int height,
                                                const juce::String& text, juce::ToolbarItemComponent& item)
{
    // Labels are always dimmed: 60% of the colour's alpha when enabled, 40% when disabled.
    g.setColour (withAlphaScaled (item.findColour (toolbarTextColourId), item.isEnabled() ? 0.6f : 0.4f));

    const auto fontHeight = juce::jmin (0.85f * static_cast<float> (height), 14.0f);
    g.setFont (fontHeight);

    // A label area under 2 px gives a font under 1 px: one line, no division by zero.
    const auto wholeFontHeight = static_cast<int> (fontHeight);
    // For example, height 30 gives a 14 px font and 2 lines.
    const auto maxLines = wholeFontHeight < 1 ? 1 : juce::jmax (1, height / wholeFontHeight);
    g.drawFittedText (text, x, y, width, height, juce::Justification::centred, maxLines);
}

int ZernoLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // Tabs share the bar width equally, capped at 200 px. With no bar or no tabs, the width is
    // 120.
    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>(); bar != nullptr && bar->getNumTabs() > 0)
        return juce::jmin (200, bar->getWidth() / bar->getNumTabs());

    return 120;
}

void ZernoLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getActiveArea();
    const auto enabled = button.isEnabled();
    const auto front = button.isFrontTab();
    const auto accent = findColour (accentColourId);

    // Back tabs scale their alpha to 0.3 when disabled, 1.0 when hovered or pressed, and 0.8
    // otherwise. The front tab always uses the full accent.
    const auto alphaFactor = ! enabled ? 0.3f : (isMouseOver || isMouseDown) ? 1.0f : 0.8f;
    const auto textColour = front ? accent : withAlphaScaled (accent, alphaFactor);

    g.setColour (getTintedFaceColour (button, isMouseOver, isMouseDown));
    g.fillRect (area);

    if (front)
    {
        g.setColour (findColour (focusOutlineColourId));
        const auto height = button.getHeight();
        // The rule is 3 px when the button is over 24 px tall and 1 px otherwise. It is built from
        // 1 px rows stacked upward from the bottom.
        const auto lines = height > 24 ? 3 : 1;

        for (int i = 1; i <= lines; ++i)
            g.fillRect (0, height - i, button.getWidth(), 1);
    }

    const auto textArea = button.getTextArea();
    juce::Font font (16.0f, juce::Font::plain);

    // Text areas over 24 px tall get a font half their height, underlined while the tab holds
    // focus. Smaller areas keep the fixed 16 px font.
    if (textArea.getHeight() > 24)
    {
        font = juce::Font (static_cast<float> (textArea.getHeight()) * 0.5f);
        font.setUnderline (button.hasKeyboardFocus (false));
    }

    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (button.getButtonText().trim(), font, textColour);

    juce::TextLayout layout;
    layout.createLayout (text, static_cast<float> (textArea.getWidth()));
    layout.draw (g, textArea.toFloat());
}

void ZernoLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                  const juce::Justification& position, juce::GroupComponent& group)
{
    const juce::Font font (15.0f);
    const auto x0 = 3.0f;
    // The top edge sits 3 px above the title font's ascent, so the title text straddles the line.
    const auto y0 = font.getAscent() - 3.0f;
    const auto w = static_cast<float> (juce::jmax (0, width - 6));
    const auto h = juce::jmax (0.0f, static_cast<float> (height) - y0 - 3.0f);

    // c is the straight-edge inset at each corner, d is the arc diameter and r is its radius. All
    // of them shrink for tiny boxes.
    const auto c = juce::jmin (5.0f, w / 2.0f, h / 2.0f);
    const auto d = w / 2.0f < 4.0f ? c : juce::jmin (4.0f, h / 2.0f);
    const auto r = d / 2.0f;

    // The title gap is the text width rounded up plus 8, capped so it fits on the top edge. It is
    // 0 for empty text.
    const auto titleWidth = text.isEmpty()
                              ? 0
                              : static_cast<int> (juce::jmin (juce::jmax (0.0f, w - d - 8.0f),
                                                              std::ceil (font.getStringWidthFloat (text)) + 8.0f));
    const auto tw = static_cast<float> (titleWidth);

    float gx;

    // gx is where the gap starts, measured from x0, following the requested justification.
    if (position.testFlags (juce::Justification::horizontallyCentred))
        gx = (w - d - tw) / 2.0f + c;
    else if (position.testFlags (juce::Justification::right))
        gx = w - c - tw - 4.0f;
    else
        gx = c + 4.0f;

    constexpr auto halfPi = juce::MathConstants<float>::halfPi;
    constexpr auto pi = juce::MathConstants<float>::pi;

    juce::Path outline;
    // The outline starts at the gap's right end, goes round clockwise and stops at the gap's left
    // end, which leaves the title gap open.
    outline.startNewSubPath (x0 + gx + tw, y0);
    outline.lineTo (x0 + w - c, y0);
    outline.addCentredArc (x0 + w - r, y0 + r, r, r, 0.0f, 0.0f, halfPi);
    outline.lineTo (x0 + w, y0 + h - c);
    outline.addCentredArc (x0 + w - r, y0 + h - r, r, r, 0.0f, halfPi, pi);
    outline.lineTo (x0 + c, y0 + h);
    outline.addCentredArc (x0 + r, y0 + h - r, r, r, 0.0f, pi, pi + halfPi);
    outline.lineTo (x0, y0 + c);
    outline.addCentredArc (x0 + r, y0 + r, r, r, 0.0f, pi + halfPi, 2.0f * pi);
    outline.lineTo (x0 + gx, y0);

    const auto colour = group.findColour (juce::Label::textColourId);
    g.setColour (group.isEnabled() ? colour : withAlphaScaled (colour, 0.5f));
    g.strokePath (outline, juce::PathStrokeType (2.0f));

    g.setFont (font);
    g.drawText (text, juce::roundToInt (x0 + gx), 0, titleWidth, 15, juce::Justification::centred, true);
}

void ZernoLookAndFeel::drawPropertyComponentBackground (juce::Graphics& g, int width, int height,
                                                        juce::PropertyComponent& component)
{
    g.setColour (component.findColour (juce::PropertyComponent::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

juce::Rectangle<int> ZernoLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    // The label column is half the width, up to 190 px. The content fills the rest, 1 px in from
    // the top and right and 3 px short of the bottom.
    const auto textWidth = juce::jmin (190, component.getWidth() / 2);
    return { textWidth, 1, component.getWidth() - textWidth - 1, component.getHeight() - 3 };
}

void ZernoLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                           const juce::String& filename, juce::Image* icon,
                                           const juce::String& fileSizeDescription,
                                           const juce::String& fileTimeDescription, bool isDirectory,
                                           bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& list)
{
    // Colours come from the list when it is a Component, and from this look and feel otherwise.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto colourOf = [this, listComponent] (int id)
    { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    const auto highlight = colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId);

    if (isItemSelected)
        g.fillAll (highlight);

    constexpr int x = 32;
    const juce::Rectangle<float> iconArea (2.0f, 2.0f, x - 4.0f, static_cast<float> (height) - 4.0f);
    constexpr auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    // On a selected row the icon is a silhouette that stands out from the highlight.
    juce::Image iconImage;

    // A valid supplied icon wins. Otherwise the default folder or document drawable is rendered
    // into a new transparent image at least 1×1 px in size.
    if (icon != nullptr && icon->isValid())
        iconImage = *icon;
    else if (auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        iconImage = juce::Image (juce::Image::ARGB, juce::jmax (1, x - 4), juce::jmax (1, height - 4), true);
        juce::Graphics ig (iconImage);
        drawable->drawWithin (ig, iconImage.getBounds().toFloat(), placement, 1.0f);
    }

    if (iconImage.isValid())
    {
        g.setColour (highlight.getPerceivedBrightness() < 0.5f ? juce::Colours::white : juce::Colours::black);
        // The final argument makes selected rows fill the image's alpha with the current colour:
        // white on dark highlights and black on light ones.
        g.drawImageWithin (iconImage, 2, 2, x - 4, height - 4, placement, isItemSelected);
    }

    g.setColour (colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                          : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (static_cast<float> (height) * 0.7f);

    // File rows wider than 450 px get three columns: the name up to 70% of the width, the size
    // from 70% to 80% minus 8 px, and the date from 80% to 8 px from the end. For example, width
    // 500 puts the size at 350 and the date at 400.
    if (width > 450 && ! isDirectory)
    {
        const auto sizeX = juce::roundToInt (static_cast<float> (width) * 0.7f);
        const auto dateX = juce::roundToInt (static_cast<float> (width) * 0.8f);

        g.drawFittedText (filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);

        g.setFont (static_cast<float> (height) * 0.5f);
        g.setColour (juce::Colours::darkgrey);
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (filename, x, 0, juce::jmax (5, width - x), height, juce::Justification::centredLeft, 1);
    }
}

void ZernoLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                   juce::DirectoryContentsDisplayComponent* list,
                                                   juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                   juce::TextEditor* filenameBox, juce::Button* upButton)
{
    auto w = browser.getWidth();

    if (preview != nullptr)
    {
        // The preview takes the right third, and the remaining width also loses a 4 px gap. For
        // example, a width of 600 puts a 200 px preview at x 400 and leaves w at 396.
        preview->setBounds (w - w / 3, 0, w / 3, browser.getHeight());
        w -= w / 3 + 4;
    }

    if (pathBox != nullptr)
        pathBox->setBounds (0, 0, w - 39, 22);

    if (upButton != nullptr)
        upButton->setBounds (w - 35, 0, 35, 22);

    const auto filenameVisible = filenameBox != nullptr && filenameBox->isVisible();
    // A visible filename box reserves 30 px at the bottom, and the list fills the space from y 26
    // down to that point.
    const auto listBottom = browser.getHeight() - (filenameVisible ? 30 : 0);

    if (auto* listComponent = dynamic_cast<juce::Component*> (list))
        listComponent->setBounds (0, 26, w, listBottom - 26);

    if (filenameVisible)
        filenameBox->setBounds (50, listBottom + 4, w - 50, 22);
}
