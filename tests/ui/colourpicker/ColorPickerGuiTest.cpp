/*
 * Drives the colour picker's swatch menu through real messages: a right click on a swatch opens a
 * modal menu, and its item copies the current colour into that swatch. A second menu is left open
 * while its picker is destroyed. The menu must then close and be deleted, and a late choice must
 * leave the swatches untouched. SwatchPicker keeps its swatches in a vector that the test owns and
 * that outlives the picker, so the result can still be read once the picker is gone.
 */
#include "support/MessageLoop.h"
#include "support/gui/ModalComponents.h"
#include "support/gui/PopupMenuItems.h"
#include "support/gui/SyntheticMouse.h"
#include "ui/colourpicker/ColorPicker.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A picker whose swatches live outside it, so that a change still shows once it is gone. */
struct SwatchPicker : public ColorPicker
{
    explicit SwatchPicker (std::vector<juce::Colour>& store) : swatches (store) {}

    int getNumSwatches() const override { return (int) swatches.size(); }
    juce::Colour getSwatchColour (int index) const override { return swatches[(size_t) index]; }
    void setSwatchColour (int index, juce::Colour newColour) override { swatches[(size_t) index] = newColour; }

    std::vector<juce::Colour>& swatches;
};

using testsupport::numModalComponents;

juce::Component* firstSwatch (ColorPicker& picker)
{
    // A swatch is the first Button child named "cp". The result is null if there is none.
    for (auto* child : picker.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr && child->getName() == "cp")
            return child;

    return nullptr;
}

/** Right-clicks the first swatch and returns its menu. */
juce::Component* openSwatchMenu (ColorPicker& picker)
{
    auto* swatch = firstSwatch (picker);

    if (swatch == nullptr)
        return nullptr;

    testsupport::SyntheticMouse (*swatch).click ({ 5.0f, 5.0f }, testsupport::SyntheticMouse::right);
    // The menu opens asynchronously, so messages are pumped until a modal component exists. That
    // component is taken as the menu, or null on timeout.
    return support::pumpMessagesUntil ([] { return numModalComponents() > 0; }) ? juce::Component::getCurrentlyModalComponent()
                                                                                : nullptr;
}
} // namespace

TEST (ColorPickerGuiTest, TheSwatchMenuSetsTheSwatchAndClosesUnansweredWithItsPicker)
{
    constexpr auto setSwatch = "Set this swatch to the current colour";
    const std::vector<juce::Colour> original { juce::Colours::red, juce::Colours::green };
    auto swatches = original;

    auto picker = std::make_unique<SwatchPicker> (swatches);
    picker->ShowComponents (ColorPicker::customColourMode);
    picker->setBounds (100, 100, 300, 400);
    picker->addToDesktop (0);
    picker->setVisible (true);
    // The menu item copies the current colour, so blue must be set before the menu opens.
    picker->setCurrentColour (juce::Colours::blue);

    auto* menu = openSwatchMenu (*picker);
    ASSERT_NE (menu, nullptr) << "a right click on a swatch opens its menu";
    ASSERT_TRUE (testsupport::chooseMenuItem (*menu, setSwatch));
    ASSERT_TRUE (support::pumpMessagesUntil ([&swatches] { return swatches[0] == juce::Colours::blue; }));
    ASSERT_TRUE (support::pumpMessagesUntil ([] { return numModalComponents() == 0; }));

    // Restores the swatches so that any later write by the orphaned menu would show as a
    // difference.
    swatches = original;
    // SafePointer turns null when the menu window is deleted, so the test can wait for that
    // without touching a freed component.
    juce::Component::SafePointer<juce::Component> openMenu (openSwatchMenu (*picker));
    ASSERT_NE (openMenu, nullptr);
    picker.reset();
    EXPECT_EQ (numModalComponents(), 0) << "the menu closes with its picker";
    EXPECT_FALSE (openMenu != nullptr && openMenu->isVisible());

    // A choice reaching the closed menu before the framework deletes it changes nothing.
    if (openMenu != nullptr)
        testsupport::chooseMenuItem (*openMenu, setSwatch);

    EXPECT_TRUE (support::pumpMessagesUntil ([&openMenu] { return openMenu == nullptr; })) << "the menu window is deleted";
    support::pumpMessagesFor (50);
    EXPECT_EQ (swatches, original);
}
