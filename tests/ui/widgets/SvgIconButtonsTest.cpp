/*
 * Checks SVG icons and the buttons that draw them. ApplyToggleStyle must recolour only plain fills
 * and strokes. The listed embedded icons must decode with non-empty bounds. A button with no SVG
 * must draw just its face. Solo and MIDI-play toggles use the highlight tint and a green face
 * while on, and a button too narrow for its icon draws nothing of it.
 */
#include "BinaryData.h"
#include "noteeditor/editor/NoteEditorFixture.h"
#include "ui/headers/PitchTrackMixControlsButton.h"
#include "ui/lookandfeel/AssetHelpers.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/widgets/MidiPlayButton.h"
#include "ui/widgets/SoloButton.h"

#include <gtest/gtest.h>

using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

namespace
{
class SvgIconButtonsTest : public ::testing::Test
{
protected:
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
};

std::unique_ptr<juce::Drawable> drawableFrom (const char* svg)
{
    auto xml = juce::parseXML (svg);
    // Returns null when the text does not parse as XML, so callers can assert before using the
    // drawable.
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

/** Every shape's fill and stroke as text, children first. */
void describe (juce::Drawable& drawable, juce::StringArray& out)
{
    for (auto* child : drawable.getChildren())
        if (auto* d = dynamic_cast<juce::Drawable*> (child))
            describe (*d, out);

    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
    {
        const auto text = [] (const juce::FillType& f)
        {
            // toDisplayString (true) gives AARRGGBB hex with alpha included. A gradient is written
            // as a word because its colours vary.
            return f.isGradient() ? juce::String ("gradient") : f.colour.toDisplayString (true);
        };

        out.add (text (shape->getFill()) + " " + text (shape->getStrokeFill()));
    }
}

TEST_F (SvgIconButtonsTest, ApplyToggleStyleRecoloursPlainFillsAndStrokesOnly)
{
    // Three shapes: a solid rectangle with a stroke, a gradient-filled rectangle inside a group,
    // and a stroked path with fill="none".
    auto drawable = drawableFrom (R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
        <defs><linearGradient id="g"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient></defs>
        <rect x="0" y="0" width="4" height="4" fill="#00ff00" stroke="#ff00ff" stroke-width="1"/>
        <g><rect x="5" y="5" width="4" height="4" fill="url(#g)"/></g>
        <path d="M0 9 L9 9" fill="none" stroke="#123456"/>
    </svg>)svg");
    ASSERT_NE (drawable, nullptr);

    AssetHelpers::ApplyToggleStyle (*drawable, juce::Colour (0x80c9ac5c));

    juce::StringArray shapes;
    describe (*drawable, shapes);
    EXPECT_TRUE (shapes.contains ("80C9AC5C 80C9AC5C")) << shapes.joinIntoString (", ") << ": fill and stroke, alpha included";
    // Because describe lists children first, the grouped gradient rectangle is the second entry.
    EXPECT_TRUE (shapes[1].startsWith ("gradient")) << shapes.joinIntoString (", ") << ": a gradient stays";
    // fill="none" reads back as fully transparent black, and it must stay so rather than take the
    // tint.
    EXPECT_TRUE (shapes.contains ("00000000 80C9AC5C")) << shapes.joinIntoString (", ") << ": fill=\"none\" stays empty";
}

TEST_F (SvgIconButtonsTest, EveryEmbeddedIconDecodes)
{
    for (const auto* name : { "speaker_svg", "piano_keys_svg", "mix_faders_svg" })
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        // Copies exactly size bytes into a string, so the parser sees only the resource's text.
        auto drawable = drawableFrom (juce::String::fromUTF8 (data, size).toRawUTF8());
        ASSERT_NE (drawable, nullptr) << name;
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;
    }
}

TEST_F (SvgIconButtonsTest, ButtonWithoutSvgDrawsOnlyItsFace)
{
    SvgButton2 button ("plain", nullptr, 0);
    button.setBounds (0, 0, 40, 20);
    EXPECT_EQ (button.getDrawable(), nullptr);

    const auto image = paintToImage (button);
    const auto face = image.getPixelAt (20, 10);
    // The inner area from (3, 3) to (36, 16) skips a 3-pixel margin, and every pixel in it must
    // equal the face colour at the centre.
    for (int y = 3; y < 17; ++y)
        for (int x = 3; x < 37; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), face);
}

TEST_F (SvgIconButtonsTest, PlaybackTogglesAreTintedAndTurnGreenWhenOn)
{
    SoloButton solo;
    solo.setBounds (0, 0, 40, 20);
    const auto highlight = juce::Colour (0xffc9ac5c);
    const auto green = juce::Colour (0xff0c6e1e);

    EXPECT_TRUE (solo.getClickingTogglesState());
    juce::StringArray shapes;
    describe (*solo.getDrawable(), shapes);
    ASSERT_FALSE (shapes.isEmpty());
    // Each entry is "fill stroke", so each must start with the highlight's AARRGGBB text for its
    // fill to count as tinted.
    for (const auto& shape : shapes)
        EXPECT_TRUE (shape.startsWith (highlight.toDisplayString (true))) << shape;

    auto image = paintToImage (solo);
    writeSnapshot (image, "solo-off");

    solo.setToggleState (true, juce::dontSendNotification);
    image = paintToImage (solo);
    EXPECT_EQ (image.getPixelAt (2, 10), green) << "the face is green while on";
    writeSnapshot (image, "solo-on");

    // Down draws the icon fainter: less of the highlight colour shows.
    const auto iconStrength = [&] (bool down)
    {
        // A fresh transparent image per call, with the toggle off, so the face is not green and
        // only the icon's state differs.
        juce::Image picture (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (picture);
        solo.setToggleState (false, juce::dontSendNotification);
        solo.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);
        solo.paintEntireComponent (g, true);
        // The red channel at (16, 10) measures how much highlight shows, since the highlight is
        // far redder than the green face.
        return picture.getPixelAt (16, 10).getRed();
    };
    EXPECT_LT (iconStrength (true), iconStrength (false));

    MidiPlayButton midi;
    midi.setBounds (0, 0, 40, 20);
    midi.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintToImage (midi).getPixelAt (2, 10), green);
    writeSnapshot (paintToImage (midi), "midi-play-on");
}

TEST_F (SvgIconButtonsTest, TinyButtonsGiveTheIconNoArea)
{
    SoloButton solo;
    solo.setBounds (0, 0, 6, 20);
    SvgButton2 plain ("plain", nullptr, 0);
    plain.setBounds (0, 0, 6, 20);
    // Copying the accent colour leaves the icon as the only possible difference between the two
    // paints, and at 6 px wide none is expected.
    plain.setColour (ZernoLookAndFeel::accentColourId, solo.findColour (ZernoLookAndFeel::accentColourId));

    const auto withIcon = paintToImage (solo);
    const auto without = paintToImage (plain);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ (withIcon.getPixelAt (x, y), without.getPixelAt (x, y)) << x << ", " << y;
}

} // namespace
