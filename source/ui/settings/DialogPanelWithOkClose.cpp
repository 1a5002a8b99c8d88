/*
 * Wraps an owned content component with Ok and Cancel buttons in a strip underneath it, and closes
 * the enclosing DialogWindow with result 1 or 0. Clicks, the Return and Escape shortcuts and
 * keyPressed all end in finish. finish asks onResult first and exits the modal state only
 * afterwards, so a false answer leaves the window open.
 */
#include "ui/settings/DialogPanelWithOkClose.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

DialogPanelWithOkClose::DialogPanelWithOkClose (std::unique_ptr<juce::Component> contentToOwn, int marginSize,
                                                juce::Colour backgroundColour)
    : content (std::move (contentToOwn)), background (backgroundColour), margin (marginSize)
{
    addAndMakeVisible (*content);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    okButton.onClick = [this] { finish (true); };
    cancelButton.onClick = [this] { finish (false); };
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));

    // The look-and-feel draws buttons of this name in its dialog style.
    okButton.setName (ZernoLookAndFeel::dialogButtonName);
    cancelButton.setName (ZernoLookAndFeel::dialogButtonName);

    // Adds the margin on each side plus a 50-pixel button strip; e.g. content of 500 by 600 with
    // margin 0 gives a panel of 500 by 650.
    setSize (content->getWidth() + 2 * margin, content->getHeight() + 2 * margin + 50);
}

DialogPanelWithOkClose::~DialogPanelWithOkClose() = default;

void DialogPanelWithOkClose::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void DialogPanelWithOkClose::resized()
{
    const auto width = juce::jmax (0, getWidth() - 2 * margin);
    const auto height = juce::jmax (0, getHeight() - 2 * margin);
    // The strip is 50 less one margin, because the bottom margin already counts toward it, and is
    // capped by the height available; e.g. margin 0 and height 650 give a strip of 50 and content
    // 600 tall.
    const auto strip = juce::jmin (height, 50 - margin);

    content->setBounds (margin, margin, width, height - strip);

    const auto y = margin + height - strip + juce::jmin (strip, 10);
    auto remaining = width;

    // Cancel takes the rightmost 100-pixel slot and Ok the slot to its left, each inset 10 pixels
    // per side. With width 500 that puts Cancel at x 410 and Ok at x 310, both 80 wide, and a slot
    // shrinks when less than 100 remains.
    for (auto* button : { &cancelButton, &okButton })
    {
        const auto slot = juce::jmin (remaining, 100);
        button->setBounds (margin + remaining - slot + 10, y, juce::jmax (0, slot - 20), 30);
        remaining -= slot;
    }
}

bool DialogPanelWithOkClose::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        cancelButton.triggerClick();
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        okButton.triggerClick();
        return true;
    }

    return false;
}

void DialogPanelWithOkClose::finish (bool ok)
{
    if (onResult != nullptr && ! onResult (ok))
        return;

    // Without an enclosing DialogWindow nothing closes, and the result only reaches onResult.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (ok ? 1 : 0);
}
