// Draws the About picture (455 x 226) into the PNG file named by the argument.
#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// The picture's size in pixels; every drawing coordinate below is laid out for it.
constexpr int width = 455;
constexpr int height = 226;
const juce::Colour gold (0xffc9ac5c);
const juce::Colour text (0xffb9c5c6);

/** A grain of corn: two arcs meeting in points, with a furrow down the middle. */
void drawGrain (juce::Graphics& g, juce::Point<float> centre, float size, float angle)
{
    // Built around the origin, from (0, −size) to (0, size) and back, each arc bowed by a control
    // point 0.62 × size off the axis, so that one transform can turn and place it.
    juce::Path grain;
    grain.startNewSubPath (0.0f, -size);
    grain.quadraticTo (size * 0.62f, -size * 0.25f, 0.0f, size);
    grain.quadraticTo (-size * 0.62f, -size * 0.25f, 0.0f, -size);
    grain.closeSubPath();

    // Rotates by angle in radians about the origin, then moves to centre. The furrow uses the same
    // transform so it stays inside the grain.
    const auto transform = juce::AffineTransform::rotation (angle).translated (centre);
    g.setColour (gold);
    g.fillPath (grain, transform);

    juce::Path furrow;
    furrow.startNewSubPath (0.0f, -size * 0.6f);
    furrow.quadraticTo (size * 0.12f, 0.0f, 0.0f, size * 0.7f);
    g.setColour (juce::Colour (0xff6e5a26));
    // The stroke width scales with size: 0.08 × 52 = 4.16 px for the grain main draws.
    g.strokePath (furrow, juce::PathStrokeType (size * 0.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  transform);
}

/** Notes as a piano roll draws them, rising out of the grain. */
void drawNotes (juce::Graphics& g)
{
    struct Note { float x, y, length; };
    const Note notes[] = { { 138, 70, 34 }, { 176, 58, 22 }, { 150, 94, 46 }, { 202, 82, 30 },
                           { 236, 70, 18 }, { 258, 58, 40 }, { 214, 106, 26 } };

    for (const auto& note : notes)
    {
        g.setColour (gold.withAlpha (0.85f));
        // Each note is 8 px tall with 2 px corners, placed in picture pixels.
        g.fillRoundedRectangle (note.x, note.y, note.length, 8.0f, 2.0f);
    }
}
} // namespace

int main (int argc, char* argv[])
{
    // Exit code 2 means wrong usage; 1 means the file could not be written.
    if (argc != 2)
    {
        std::cerr << "usage: zerno-make-artwork <output.png>\n";
        return 2;
    }

    // Starts the GUI framework, which the font and image drawing need, for main's whole run.
    const juce::ScopedJuceInitialiser_GUI framework;
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoMedium_ttf,
                                                            static_cast<size_t> (BinaryData::RobotoMedium_ttfSize));

    juce::Image image (juce::Image::RGB, width, height, true);
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff16202b), 0.0f, 0.0f,
                                                 juce::Colour (0xff0e345a), 0.0f, static_cast<float> (height), false));
        g.fillAll();

        // Faint key rows behind everything.
        g.setColour (juce::Colours::white.withAlpha (0.04f));

        // A 1 px line every 12 px: y = 12, 24, … 216, so 18 lines.
        for (int y = 12; y < height; y += 12)
            g.fillRect (0, y, width, 1);

        drawGrain (g, { 92.0f, 92.0f }, 52.0f, -0.45f);
        drawNotes (g);

        g.setFont (juce::Font (typeface).withHeight (54.0f));
        g.setColour (gold);
        g.drawText ("Zerno", 40, 146, 240, 56, juce::Justification::centredLeft, false);

        g.setFont (juce::Font (typeface).withHeight (17.0f));
        g.setColour (text);
        g.drawText ("audio to editable MIDI notes", 196, 166, 250, 30, juce::Justification::centredLeft, false);
    }

    // A relative argument is taken from the working directory.
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // Deleted first, because a FileOutputStream on an existing file appends to it rather than
    // replacing it.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
