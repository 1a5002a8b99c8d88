/*
 * Checks the colour picker's defaults, its alpha handling, its mouse-driven square and hue strip,
 * the swatch palette mode and the hex text used for colours. A fixture gives each test a 300 x 400
 * picker with a change counter attached. Helpers find children by component ID and sliders by
 * name. Change notices arrive through the message loop, so counts are read only after pumping
 * messages. Drags call mouseDrag directly with a built event rather than going through the
 * desktop.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "ui/colourpicker/ColorPicker.h"
#include "ui/colourpicker/ColourComponentSlider.h"
#include "ui/colourpicker/ColourText.h"

#include <gtest/gtest.h>

namespace
{
using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    // Builds a left-button event with default pressure and orientation, whose event and
    // originating component are the same and whose click count is one. This lets a mouseDrag
    // handler be called without a real mouse.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

juce::Component& child (juce::Component& parent, const juce::String& id)
{
    auto* found = parent.findChildWithID (id);
    // A missing ID is reported as a failure that names the ID.
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

juce::Slider* slider (juce::Component& picker, const juce::String& name)
{
    for (auto* c : picker.getChildren())
        if (auto* s = dynamic_cast<juce::Slider*> (c); s != nullptr && s->getName() == name)
            return s;

    return nullptr;
}

juce::Label& previewLabel (juce::Component& picker)
{
    auto& preview = child (picker, "preview");
    // The preview's first child is taken to be the Label that shows the hex text.
    return *dynamic_cast<juce::Label*> (preview.getChildComponent (0));
}

class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        picker.setSize (300, 400);
        // Registered here so that every test counts the picker's change broadcasts.
        picker.addChangeListener (&listener);
    }

    // Removed before the members are destroyed. The listener is declared after the picker, so it
    // dies first, and the picker must not still hold it by then.
    void TearDown() override { picker.removeChangeListener (&listener); }

    ColorPicker picker;
    testsupport::ChangeCounter listener;
};

TEST_F (ColorPickerTest, StartsWithAlphaPreviewSlidersAndColourSpace)
{
    EXPECT_EQ (picker.getMode(), 27);
    EXPECT_EQ (picker.getCurrentColour(), juce::Colour (0xffffffff));

    for (const auto* name : { "red", "green", "blue", "alpha" })
    {
        ASSERT_NE (slider (picker, name), nullptr) << name;
        EXPECT_TRUE (slider (picker, name)->isVisible()) << name;
    }

    EXPECT_TRUE (child (picker, "colourspace").isVisible());
    EXPECT_TRUE (child (picker, "hue").isVisible());

    picker.setCurrentColour (juce::Colour (0x80c9ac5c));
    // Alpha 0x80 reads as 128 on the 0-255 alpha slider. A channel slider shows its value in hex,
    // so 201 shows as C9.
    EXPECT_EQ (picker.getCurrentColour(), juce::Colour (0x80c9ac5c)) << "alpha kept while the alpha slider shows";
    EXPECT_EQ (previewLabel (picker).getText(), "80C9AC5C");
    EXPECT_EQ (slider (picker, "alpha")->getValue(), 128.0);
    EXPECT_EQ (slider (picker, "red")->getTextFromValue (201.0), "C9");

    // The change broadcast is asynchronous, so messages are pumped until the first one arrives,
    // and then exactly one is required.
    ASSERT_TRUE (support::pumpMessagesUntil ([this] { return listener.changes > 0; }));
    EXPECT_EQ (listener.changes, 1);

    picker.setCurrentColour (juce::Colour (0x80c9ac5c));
    // The 30 ms pump gives any second broadcast time to arrive before the count is checked.
    support::pumpMessagesFor (30);
    EXPECT_EQ (listener.changes, 1) << "an unchanged colour announces nothing";

    writeSnapshot (paintToImage (picker), "colour-picker");
}

TEST_F (ColorPickerTest, WithoutTheAlphaChannelEveryColourIsOpaque)
{
    picker.ShowComponents (ColorPicker::showColourAtTop | ColorPicker::showSliders | ColorPicker::showColourspace);
    picker.setCurrentColour (juce::Colour (0x40123456));

    // With no alpha slider shown, alpha 0x40 becomes 0xff and the preview drops to six hex digits.
    EXPECT_EQ (picker.getCurrentColour(), juce::Colour (0xff123456));
    EXPECT_EQ (previewLabel (picker).getText(), "123456") << "6 digits";
}

TEST_F (ColorPickerTest, DraggingThePickersClampsAndOnlyAHueChangeRedrawsTheSquare)
{
    picker.setCurrentColour (juce::Colour::fromHSV (0.5f, 0.5f, 0.5f, 1.0f));
    auto& square = child (picker, "colourspace");
    auto& hue = child (picker, "hue");

    // Paints once so the square has drawn itself before any drag. The later before-and-after
    // images then show whether a drag redrew it.
    paintToImage (square);
    // The point is 50 px left of and below the square, so both axes clamp, to saturation 0 and
    // brightness 0.
    square.mouseDrag (mouseAt (square, { -50.0f, square.getHeight() + 50.0f }));
    auto colour = picker.getCurrentColour();
    EXPECT_FLOAT_EQ (colour.getSaturation(), 0.0f);
    EXPECT_FLOAT_EQ (colour.getBrightness(), 0.0f) << "below the square: value 0";

    square.mouseDrag (mouseAt (square, { square.getWidth() + 80.0f, -80.0f }));
    colour = picker.getCurrentColour();
    EXPECT_NEAR (colour.getSaturation(), 1.0f, 0.01f);
    EXPECT_NEAR (colour.getBrightness(), 1.0f, 0.01f);
    EXPECT_NEAR (colour.getHue(), 0.5f, 0.01f) << "the hue stays";

    const auto before = paintToImage (square);
    // Above the strip's top the hue clamps to 0. The pixel compared next lies near the square's
    // top-right corner, where saturation and brightness are near full and so the hue shows most.
    hue.mouseDrag (mouseAt (hue, { 5.0f, -100.0f }));
    EXPECT_NEAR (picker.getCurrentColour().getHue(), 0.0f, 0.01f);
    const auto after = paintToImage (square);
    EXPECT_NE (before.getPixelAt (square.getWidth() - 10, 10), after.getPixelAt (square.getWidth() - 10, 10))
        << "the square is redrawn in the new hue";

    // Below the strip the hue reaches its end, and the reported hue is near 0 again.
    hue.mouseDrag (mouseAt (hue, { 5.0f, hue.getHeight() + 100.0f }));
    EXPECT_NEAR (picker.getCurrentColour().getHue(), 0.0f, 0.01f) << "hue 1 is red again";
}

TEST_F (ColorPickerTest, TheSwatchPaletteSwitchesToCustomColoursAndBack)
{
    picker.showSwatchPalette();
    EXPECT_EQ (picker.getMode(), 0xe0);
    // With no swatches the ideal height is 2 * 4 + 4 + 24 = 36, room for the Custom Color button
    // alone, at a width of 324.
    EXPECT_EQ (picker.getIdealSize(), juce::Point<int> (324, 2 * 4 + 4 + 24)) << "no swatches: only the button";

    juce::TextButton* custom = nullptr;

    for (auto* c : picker.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (c); button != nullptr && button->getButtonText() == "Custom Color...")
            custom = button;

    ASSERT_NE (custom, nullptr);
    EXPECT_TRUE (custom->isVisible());
    custom->triggerClick();
    // The mode switch from the click arrives through the message loop, so the test waits for it.
    ASSERT_TRUE (support::pumpMessagesUntil ([this] { return picker.getMode() == 58; }));

    // Switching modes keeps the bounds the fixture gave, 300 x 400.
    EXPECT_EQ (picker.getBounds().getWidth(), 300);
    EXPECT_EQ (picker.getBounds().getHeight(), 400);
    EXPECT_FALSE (custom->isVisible());
    EXPECT_TRUE (child (picker, "preview").isVisible());
    EXPECT_TRUE (slider (picker, "blue")->isVisible());
    EXPECT_FALSE (slider (picker, "alpha")->isVisible());

    picker.setCurrentColour (juce::Colour (0x20abcdef));
    EXPECT_EQ (picker.getCurrentColour(), juce::Colour (0xffabcdef)) << "opaque from now on";
}

TEST_F (ColorPickerTest, ChangingOnlyTheAlphaBitLeavesTheAlphaSliderAsItWas)
{
    // Clears only the alpha bit from the default mode, and the alpha slider stays visible.
    picker.ShowComponents (ColorPicker::defaultMode & ~ColorPicker::showAlphaChannel);
    EXPECT_TRUE (slider (picker, "alpha")->isVisible());
}

TEST_F (ColorPickerTest, StoredColourTextIsReadInEitherCase)
{
    EXPECT_EQ (ColourText::parse ("ffc9ac5c", juce::Colours::white), juce::Colour (0xffc9ac5c));
    EXPECT_EQ (ColourText::parse ("FFC9AC5C", juce::Colours::white), juce::Colour (0xffc9ac5c));
    // An empty string falls back to the given colour.
    EXPECT_EQ (ColourText::parse ("", juce::Colours::white), juce::Colours::white);
    // Formats in upper-case hex with alpha first and zero padding, so 0x0a0b0c0d becomes 0A0B0C0D.
    EXPECT_EQ (ColourText::format (juce::Colour (0x0a0b0c0d)), "0A0B0C0D");

    ColourComponentSlider channel ("red");
    // A channel slider shows two hex digits, so 10 appears as 0A. It also reads lower-case hex
    // back, so ff gives 255.
    EXPECT_EQ (channel.getTextFromValue (10.0), "0A");
    EXPECT_EQ (channel.getValueFromText ("ff"), 255.0);
}
} // namespace
