/*
 * Checks small widgets. The volume range's mapping is checked against the slider's length, and
 * VolumeSlider and PanSlider are checked for text format, clamping of typed values and
 * double-click reset. RotaryKnob must draw a bar without an outline, and InfoButton must draw its
 * question mark and size its call-out. MidiDragSourceControl must drag only an existing absolute
 * file while enabled, and it is checked for its colours and cursor.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/gui/SyntheticMouse.h"
#include "ui/headers/MidiDragSourceControl.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PanSlider.h"
#include "ui/widgets/RotaryKnob.h"
#include "ui/widgets/VolumeSlider.h"

#include <gtest/gtest.h>

using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

namespace
{
class WidgetsTest : public ::testing::Test
{
protected:
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
};

/** Types into a slider's value box as a user would and confirms with return. */
void typeInto (juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
    {
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            // sendNotificationSync lets the slider's label listener parse and apply the text at
            // once. Only the first label child is used.
            box->setText (text, juce::sendNotificationSync);
            return;
        }
    }

    FAIL() << "the slider has no value box";
}

TEST_F (WidgetsTest, VolumeRangePutsUnityGainAtTwoThirdsOfTheLength)
{
    // Unity gain sits at about 0.694 of the slider's length, and the midpoint is about 0.592. The
    // ends map to 0 and 2.
    EXPECT_NEAR (volumeRange.convertTo0to1 (1.0), 0.694, 0.001);
    EXPECT_NEAR (volumeRange.convertFrom0to1 (0.5), 0.592, 0.001);

    for (const auto& [proportion, value] : { std::pair { 0.0, 0.0 }, std::pair { 1.0, 2.0 } })
    {
        EXPECT_NEAR (volumeRange.convertFrom0to1 (proportion), value, 1.0e-6);
        EXPECT_NEAR (volumeRange.convertTo0to1 (value), proportion, 1.0e-6);
    }

    // Round trips at 0.05 steps must come back within 1e-5, so the two conversions stay inverses
    // across the range.
    for (double p = 0.0; p <= 1.0; p += 0.05)
        EXPECT_NEAR (volumeRange.convertTo0to1 (volumeRange.convertFrom0to1 (p)), p, 1.0e-5) << p;
}

TEST_F (WidgetsTest, VolumeSliderTextAndResetAndClamp)
{
    VolumeSlider slider;
    slider.setBounds (0, 0, 60, 200);
    slider.setValue (0.3);

    EXPECT_EQ (slider.getTextFromValue (1.0), "1.00");
    // Text has two decimals, so 0.5923 shows as "0.59".
    EXPECT_EQ (slider.getTextFromValue (0.5923), "0.59");
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 1.0);
    EXPECT_NEAR (slider.valueToProportionOfLength (1.0), 0.694, 0.001);

    typeInto (slider, "3");
    // Typing 3 is clamped to the maximum of 2.
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0) << "typed values are held in range";
    typeInto (slider, "0.5");
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
}

TEST_F (WidgetsTest, PanSliderTypedValuesAreClampedAndResetCentres)
{
    PanSlider slider;
    slider.setBounds (0, 0, 120, 50);

    typeInto (slider, "0.5");
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "0.50");

    typeInto (slider, "-7");
    // Typing -7 is clamped to -1, while a double click returns to the centre, 0.
    EXPECT_DOUBLE_EQ (slider.getValue(), -1.0);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
}

TEST_F (WidgetsTest, RotaryKnobDrawsOnlyTheLookAndFeelsSlider)
{
    RotaryKnob knob;
    knob.setSliderStyle (juce::Slider::LinearBar);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::red);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setBounds (0, 0, 100, 20);

    const auto image = paintToImage (knob);
    // A red outline colour is set on purpose: a transparent pixel at the right edge shows no
    // outline is drawn around the bar. At value 0.5 of 100 px, x = 20 lies inside the filled part.
    EXPECT_EQ (image.getPixelAt (99, 10).getAlpha(), 0) << "no outline round a bar";
    EXPECT_GT (image.getPixelAt (20, 10).getAlpha(), 200) << "the bar itself";

    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setBounds (0, 0, 60, 60);
    writeSnapshot (paintToImage (knob), "rotary-knob");
}

TEST_F (WidgetsTest, InfoButtonDrawsItsQuestionMarkAndSizesItsCallOut)
{
    InfoButton button ("Help me");
    button.setBounds (0, 0, 16, 16);
    EXPECT_EQ (button.getInfoText(), "Help me");
    // The info text is kept apart from the component name, which stays empty.
    EXPECT_EQ (button.getName(), "");

    // The "?" stands in the middle even at 16 px, where a fitted text box would be 4 px wide.
    const auto image = paintToImage (button);
    int inner = 0;

    // Counts clearly opaque pixels in the central 6×6 block; more than three shows the question
    // mark is centred there.
    for (int y = 5; y < 11; ++y)
        for (int x = 5; x < 11; ++x)
            inner += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;

    EXPECT_GT (inner, 3);
    writeSnapshot (image, "info-button");

    // An empty text still gets a 20×16 call-out.
    EXPECT_EQ (InfoButton::InfoWindow::getIdealBounds ({}), juce::Rectangle<int> (0, 0, 20, 16)) << "an empty call-out";

    const auto one = InfoButton::InfoWindow::getIdealBounds ("Pan");
    const auto long_ = InfoButton::InfoWindow::getIdealBounds (juce::String::repeatedString ("word ", 200));
    EXPECT_LT (one.getWidth(), 60);
    EXPECT_LE (long_.getWidth(), 420) << "lines wrap at 400 px";
    // About 1000 characters wrapped at 400 px need more than five 15-pixel lines.
    EXPECT_GT (long_.getHeight(), 5 * 15);
}

/** Records what would be dragged instead of asking the system. */
struct RecordingDragControl : public MidiDragSourceControl
{
    // Records the path instead of starting a system drag, so the test can see what would have been
    // dragged.
    void startFileDrag (const juce::String& path) override { dragged.add (path); }
    juce::StringArray dragged;
};

TEST_F (WidgetsTest, DragControlDragsOnlyAFileThatExists)
{
    juce::TemporaryFile written (".mid");
    ASSERT_TRUE (written.getFile().replaceWithText ("MThd"));

    struct Case
    {
        const char* what;
        bool enabled;
        juce::String path;
        bool drags;
    };

    // Only an existing absolute file path drags. An empty path, a missing file, a relative name, a
    // folder or a disabled control must not.
    const Case cases[] = {
        { "a written file", true, written.getFile().getFullPathName(), true },
        { "nothing written", true, {}, false },
        { "a file that is not there", true, written.getFile().getSiblingFile ("gone.mid").getFullPathName(), false },
        { "a relative path", true, "Zerno_export.mid", false },
        { "a folder", true, written.getFile().getParentDirectory().getFullPathName(), false },
        { "disabled", false, written.getFile().getFullPathName(), false },
    };

    for (const auto& c : cases)
    {
        RecordingDragControl control;
        int asked = 0;
        // Counts calls, so the test can show that a disabled control never asks for a path.
        control.fileProvider = [&] { ++asked; return c.path; };
        control.setEnabled (c.enabled);
        testsupport::SyntheticMouse (control).press ({ 10.0f, 10.0f });

        EXPECT_EQ (asked, c.enabled ? 1 : 0) << c.what;
        EXPECT_EQ (control.dragged, c.drags ? juce::StringArray (c.path) : juce::StringArray()) << c.what;
    }
}

TEST_F (WidgetsTest, DragControlIsGoldOrGreyAndKeepsTheCursorWhenDisabled)
{
    MidiDragSourceControl control;
    // The control sizes itself to 100×24 on construction.
    EXPECT_EQ (control.getWidth(), 100);
    EXPECT_EQ (control.getHeight(), 24);
    EXPECT_EQ (control.getTooltip(), "Drag from here into another app (DAW) that supports midi.");

    auto image = paintToImage (control);
    // Enabled, the pixel at (5, 3) is the gold colour; disabled, it is grey.
    EXPECT_EQ (image.getPixelAt (5, 3), juce::Colour (0xffceaf5a));
    writeSnapshot (image, "drag-midi");

    testsupport::SyntheticMouse mouse (control);
    control.mouseEnter (mouse.makeEvent ({ 10.0f, 10.0f }, {}));
    EXPECT_EQ (control.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    control.mouseExit (mouse.makeEvent ({ 10.0f, 10.0f }, {}));
    EXPECT_EQ (control.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    control.setEnabled (false);
    image = paintToImage (control);
    EXPECT_EQ (image.getPixelAt (5, 3), juce::Colour (0xffb2b2b2));
    // Once disabled, entering does not switch to the dragging hand.
    control.mouseEnter (mouse.makeEvent ({ 10.0f, 10.0f }, {}));
    EXPECT_EQ (control.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
} // namespace
