/*
 * Checks, by sampling pixels, how the shared ZernoLookAndFeel paints buttons, toggle boxes, text
 * editors, combo boxes, labels and sliders. Each test builds a real juce component, sizes it and
 * sets its state. It then renders the component with paintToImage or the local paintButton helper
 * and compares chosen pixels with expected colours through near, countNear or maxAlpha. Most
 * expected faces are derived by tinted, which lays the accent over the control background at a
 * given opacity. The fixture holds the shared instance, which the shared-instance test in this
 * document shows is the default look-and-feel while held, so components here draw with the scheme
 * without setLookAndFeel. Some renders are also saved with writeSnapshot for visual review.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

namespace
{
using L = ZernoLookAndFeel;

// These two match the scheme's controlBackground and accent entries in the colour table test, so
// expectations built from them follow the scheme's values.
const juce::Colour controlBackground (0xff151a1f);
const juce::Colour accent (0xffceaf5a);
// A default-constructed juce::Colour is fully transparent, which is what an untouched pixel of a
// cleared ARGB image reads as.
const juce::Colour transparent;

// Expected face colour at an accent opacity of level: for example tinted (0.08f) is the resting
// face, 0.16 the hovered face and 0.04 the pressed face in the button cases.
juce::Colour tinted (float level)
{
    return controlBackground.overlaidWith (accent.withAlpha (level));
}

/** Channels within one step of each other: antialiasing and blending may round apart. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // Alpha is compared too, so a transparent pixel never matches an opaque dark colour even when
    // the colour channels are close.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** How many pixels of the area are close to the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    // Counts over the half-open area: rows getY to getBottom - 1 and columns getX to getRight - 1.
    // For example { 20, 5, 60, 20 } covers 1200 pixels. An empty area gives 0.
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;

    return count;
}

// Strongest alpha anywhere in the area, so a faded shape can be measured by its most opaque pixel
// regardless of its antialiased edges. An empty area gives 0.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int result = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            result = std::max (result, (int) image.getPixelAt (x, y).getAlpha());

    return result;
}

/** A property row to put controls in. */
struct Row : public juce::PropertyComponent
{
    // Exists only to be a parent: refresh does nothing, so the row can be built without any value
    // behind it.
    Row() : juce::PropertyComponent ("row") {}
    void refresh() override {}
};

/** The button drawing of a button in the given state, painted as the framework would. */
juce::Image paintButton (juce::Button& button, bool over = false, bool down = false)
{
    // The last argument clears the image, so every pixel the look-and-feel leaves alone reads as
    // fully transparent; the transparent expectations depend on that.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    // The look-and-feel is called directly with the over and down flags, so hover and press are
    // tested without simulating the mouse.
    button.getLookAndFeel().drawButtonBackground (g, button, {}, over, down);

    // Text is drawn after the background so it lies on top, and only for TextButtons, since
    // drawButtonText takes one.
    if (auto* textButton = dynamic_cast<juce::TextButton*> (&button))
        button.getLookAndFeel().drawButtonText (g, *textButton, over, down);

    return image;
}

class ControlDrawingTest : public ::testing::Test
{
protected:
    // Holding this pointer keeps the shared instance, and with it the default look-and-feel, alive
    // for the whole test.
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
};

TEST_F (ControlDrawingTest, ButtonFacesFollowStateNameAndPlace)
{
    struct Case
    {
        const char* what;
        const char* name;
        bool toggled, enabled, over, down;
        juce::Point<int> at;
        juce::Colour expected;
    };

    // Each case samples one pixel. { 10, 3 } is inside the face and clear of the text. { 0, 15 }
    // is the left edge at mid-height, where a face colour means no outline. { 0, 0 } is the
    // corner, which rounding leaves transparent. The name "Text" selects the text style, which has
    // no face at rest or when toggled on.
    const Case cases[] = {
        { "plain", "", false, true, false, false, { 10, 3 }, tinted (0.08f) },
        { "plain hovered", "", false, true, true, false, { 10, 3 }, tinted (0.16f) },
        { "plain pressed", "", false, true, true, true, { 10, 3 }, tinted (0.04f) },
        { "plain, edge: no outline", "", false, true, false, false, { 0, 15 }, tinted (0.08f) },
        { "plain, rounded corner", "", false, true, false, false, { 0, 0 }, transparent },
        { "toggled on: gold face", "", true, true, false, false, { 10, 3 }, accent },
        { "disabled, toggled on: grey at the accent's clamped brightness", "", true, false, false, false, { 10, 3 }, juce::Colour (0xffb2b2b2) },
        { "text style, resting: no face", "Text", false, true, false, false, { 10, 3 }, transparent },
        { "text style, hovered: face", "Text", false, true, true, false, { 10, 3 }, tinted (0.16f) },
        { "text style, toggled on: no face", "Text", true, true, false, false, { 10, 3 }, transparent },
    };

    for (const auto& c : cases)
    {
        // A new button for each case, so toggle, enabled and name state never carry over between
        // cases.
        juce::TextButton button ("");
        button.setName (c.name);
        button.setBounds (0, 0, 100, 30);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        // The pixel is read from a fresh paint with the case's hover and press flags.
        EXPECT_TRUE (near (paintButton (button, c.over, c.down).getPixelAt (c.at.x, c.at.y), c.expected)) << c.what;
    }
}

TEST_F (ControlDrawingTest, ButtonsInPropertyRowsOrConnectedHaveSquareCorners)
{
    Row row;
    juce::TextButton inRow ("");
    row.addAndMakeVisible (inRow);
    inRow.setBounds (0, 0, 100, 30);
    // Inside a property row the corner pixel holds the resting face, where a free-standing plain
    // button's corner is transparent (the "rounded corner" case above).
    EXPECT_TRUE (near (paintButton (inRow).getPixelAt (0, 0), tinted (0.08f)));

    juce::TextButton connected ("");
    connected.setBounds (0, 0, 100, 30);
    // Only the left side is connected, so only the left corners lose their rounding: (0, 0) is
    // face and (99, 0) stays transparent.
    connected.setConnectedEdges (juce::Button::ConnectedOnLeft);
    const auto image = paintButton (connected);
    EXPECT_TRUE (near (image.getPixelAt (0, 0), tinted (0.08f))) << "square on the connected side";
    EXPECT_EQ (image.getPixelAt (99, 0).getAlpha(), 0) << "rounded on the free side";
}

TEST_F (ControlDrawingTest, ButtonTextIsUpperCaseInTheStateColour)
{
    struct Case
    {
        const char* what;
        const char* name;
        bool toggled;
        juce::Colour textColour;
    };

    // The text colour depends on state: accent on the plain face, the control background on a gold
    // toggled face, and a darkened accent for the text style when toggled.
    const Case cases[] = {
        { "plain: gold", "", false, accent },
        { "toggled on: dark on gold", "", true, controlBackground },
        { "text style toggled on: darkened gold", "Text", true, accent.darker (0.4f) },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("save");
        button.setName (c.name);
        button.setBounds (0, 0, 100, 30);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        const auto image = paintButton (button);
        // The area { 20, 5, 60, 20 } sits around the centred label. More than 10 pixels within 6
        // of the text colour shows that glyphs were drawn in it, since antialiasing leaves many
        // edge pixels off.
        EXPECT_GT (countNear (image, { 20, 5, 60, 20 }, c.textColour, 6), 10) << c.what;
    }

    juce::TextButton button ("Save MIDI");
    button.setBounds (0, 0, 100, 30);
    // The font height scales with the height passed in: 30 gives 16 and 20 gives 12.
    EXPECT_FLOAT_EQ (lookAndFeel->getTextButtonFont (button, 30).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lookAndFeel->getTextButtonFont (button, 20).getHeight(), 12.0f);

    writeSnapshot (paintButton (button), "buttons-save-midi");
}

TEST_F (ControlDrawingTest, ToggleBoxesSitInTheirColumn)
{
    struct Case
    {
        const char* what;
        const char* text;
        int width;
        int radioGroup;
        bool on;
        juce::Point<int> at;
        juce::Colour expected;
    };

    // 20 px high: box side 12, 4 px inside the box column.
    const Case cases[] = {
        { "no text: box centred over the whole width", "", 60, 0, false, { 30, 10 }, tinted (0.08f) },
        { "no text: left of the box is empty", "", 60, 0, false, { 22, 10 }, transparent },
        { "with text: box at the left", "Loop", 120, 0, false, { 10, 10 }, tinted (0.08f) },
        { "radio on: gold dot", "Loop", 120, 1, true, { 10, 10 }, accent },
    };

    for (const auto& c : cases)
    {
        // A new toggle for each case; a non-zero radio group id makes an on toggle draw a gold dot
        // at the box centre.
        juce::ToggleButton toggle (c.text);
        toggle.setBounds (0, 0, c.width, 20);
        toggle.setRadioGroupId (c.radioGroup, juce::dontSendNotification);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_TRUE (near (paintToImage (toggle).getPixelAt (c.at.x, c.at.y), c.expected)) << c.what;
    }

    juce::ToggleButton ticked ("Follow");
    ticked.setBounds (0, 0, 120, 20);
    ticked.setToggleState (true, juce::dontSendNotification);
    const auto image = paintToImage (ticked);
    // The area { 4, 4, 12, 12 } is the box. The loose tolerance of 30 accepts the antialiased
    // pixels of the tick stroke.
    EXPECT_GT (countNear (image, { 4, 4, 12, 12 }, accent, 30), 3) << "a gold tick";
    writeSnapshot (image, "toggle-ticked");
}

TEST_F (ControlDrawingTest, TextEditorsShowAnUnderlineOnlyWhenTallAndEditable)
{
    // The field background of the scheme (fieldBackground in the colour table test).
    const auto background = juce::Colour (0xff1e1c15);

    struct Case
    {
        const char* what;
        int height;
        bool readOnly, enabled;
        juce::Colour bottomRow;
    };

    // Only the editable, enabled 30 px editor gets an underline; 24 px, read-only and disabled
    // editors show only the background.
    const Case cases[] = {
        { "30 px: faint underline", 30, false, true, background.brighter (0.1f) },
        { "24 px without focus: no outline", 24, false, true, background },
        { "read-only: background only", 30, true, true, background },
        { "disabled: background only", 30, false, false, background },
    };

    for (const auto& c : cases)
    {
        juce::TextEditor editor;
        editor.setBounds (0, 0, 100, c.height);
        editor.setReadOnly (c.readOnly);
        editor.setEnabled (c.enabled);
        const auto image = paintToImage (editor);
        // The bottom row holds the underline or the plain background; the tight tolerance of 1
        // tells them apart.
        EXPECT_TRUE (near (image.getPixelAt (50, c.height - 1), c.bottomRow, 1)) << c.what;
        // Two rows higher is plain background again, so any underline is at most two rows thick.
        EXPECT_TRUE (near (image.getPixelAt (50, c.height - 3), background, 1)) << c.what;
        // The left edge at mid-height is background, so no side outline is drawn.
        EXPECT_TRUE (near (image.getPixelAt (0, c.height / 2), background, 1)) << c.what;
    }
}

TEST_F (ControlDrawingTest, ComboBoxesHaveNoFaceAndAFadedArrowWhenDisabled)
{
    juce::ComboBox box;
    box.addItem ("1/8", 1);
    box.setBounds (0, 0, 120, 24);
    box.setSelectedId (1, juce::dontSendNotification);

    const auto image = paintToImage (box);
    // An unfocused box draws nothing on its left edge.
    EXPECT_EQ (image.getPixelAt (0, 12).getAlpha(), 0) << "no outline without the focus";
    // A point near the top right, away from text and arrow, stays transparent: no face is filled.
    EXPECT_EQ (image.getPixelAt (110, 3).getAlpha(), 0) << "no face";

    // The arrow area spans x 92 to 107 and y 8 to 15, near the right end of the 120 px box.
    const juce::Rectangle<int> arrowArea (120 - 28, 8, 16, 8);
    // The enabled arrow peaks at about 0.9 × 255 ≈ 230 alpha; the disabled one (below) peaks at
    // about 0.2 × 255 = 51, each within 8.
    EXPECT_NEAR (maxAlpha (image, arrowArea), 0.9 * 255, 8);
    writeSnapshot (image, "combo-box");

    box.setEnabled (false);
    EXPECT_NEAR (maxAlpha (paintToImage (box), arrowArea), 0.2 * 255, 8);
}

TEST_F (ControlDrawingTest, LabelsDrawNoBackground)
{
    juce::Label label ("l", "x");
    // A red background is set explicitly, and the sample at (10, 10) is left of the
    // right-justified text, so transparency there shows the background colour is not painted.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setJustificationType (juce::Justification::centredRight);
    label.setBounds (0, 0, 100, 20);
    EXPECT_EQ (paintToImage (label).getPixelAt (10, 10).getAlpha(), 0);
}

TEST_F (ControlDrawingTest, RotarySlidersScaleTheirStrokesAndGreyOutWhenDisabled)
{
    const auto ring = juce::Colour (0xff555555);

    // At the top of the arc the value arc of a full knob lies over the ring; its
    // thickness is the run of gold pixels in the centre column above the knob.
    const auto goldRunAtTop = [&] (juce::Slider& slider)
    {
        const auto image = paintToImage (slider);
        const auto centreX = slider.getWidth() / 2;
        // A column one pixel wide at the centre, from the top down to 5 px above the middle, so
        // only the arc at the top is counted and the knob is not.
        return countNear (image, { centreX, 0, 1, slider.getHeight() / 2 - 5 }, accent, 40);
    };

    // The stroke thickness steps between 59 and 60 px: about 2 gold pixels at 59 and about 5 at
    // 60.
    for (const auto& [width, thickness] : { std::pair { 59, 2 }, std::pair { 60, 5 } })
    {
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setValue (1.0);
        // The arc runs from 1.25π to 2.75π, centred on 2π at the top, so at value 1.0 the value
        // arc covers the top of the ring where goldRunAtTop looks.
        slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        slider.setBounds (0, 0, width, width);
        EXPECT_NEAR (goldRunAtTop (slider), thickness, 1) << width;
    }

    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 80, 80);

    auto image = paintToImage (slider);
    // (40, 44) is just below the centre of the 80 px knob, inside the knob body.
    EXPECT_TRUE (near (image.getPixelAt (40, 44), juce::Colour (0xff7c6936), 3)) << "the knob";
    writeSnapshot (image, "rotary-slider");

    slider.setEnabled (false);
    image = paintToImage (slider);
    // Disabled, no pixel anywhere is near the accent: the value arc is gone.
    EXPECT_EQ (countNear (image, image.getBounds(), accent, 40), 0) << "no value arc";
    // The top-centre area { 30, 0, 20, 20 } still holds more than 5 ring-coloured pixels.
    EXPECT_GT (countNear (image, { 30, 0, 20, 20 }, ring, 3), 5) << "the grey ring stays";
    const auto knob = image.getPixelAt (40, 44);
    // Equal red, green and blue means the disabled knob is a pure grey.
    EXPECT_TRUE (knob.getRed() == knob.getGreen() && knob.getGreen() == knob.getBlue()) << "a grey knob";
}

TEST_F (ControlDrawingTest, LinearSlidersUseADarkTrackAndBarsNoOutline)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 200, 24);

    // The scheme's Slider::track colour in the colour table test.
    const auto track = juce::Colour (0xff89743c);
    auto image = paintToImage (slider);
    // At value 0.5 the 200 px track splits near x = 100: x = 170 is past the value and darkened by
    // 0.9, while x = 40 below is on the value part.
    EXPECT_TRUE (near (image.getPixelAt (170, 12), track.darker (0.9f), 3)) << "track beyond the value";
    EXPECT_TRUE (near (image.getPixelAt (40, 12), track, 3)) << "value track";

    // As a bar, the part up to the value is filled in the track colour and the part after it is
    // left completely undrawn.
    slider.setSliderStyle (juce::Slider::LinearBar);
    image = paintToImage (slider);
    EXPECT_TRUE (near (image.getPixelAt (50, 12), track, 3));
    EXPECT_EQ (image.getPixelAt (150, 12).getAlpha(), 0) << "no outline or background beyond the value";
}
} // namespace
