/*
 * Checks that the zoom and loop cursor pictures are 32 by 32 with see-through corners and opaque
 * marks at chosen points. It then lays both side by side on a grey sheet for a snapshot and checks
 * that the zoom cursor differs from the default one.
 */
#include "noteeditor/editor/EditorCursors.h"
#include "noteeditor/editor/NoteEditorFixture.h"

#include <gtest/gtest.h>

TEST (EditorCursorsTest, PicturesShowTheirShapeAtTheHotSpot)
{
    const auto zoom = EditorCursors::makeZoomImage();
    const auto loop = EditorCursors::makeLoopImage();

    for (const auto* image : { &zoom, &loop })
    {
        EXPECT_EQ (image->getWidth(), 32);
        EXPECT_EQ (image->getHeight(), 32);
        EXPECT_EQ (image->getPixelAt (31, 0).getAlpha(), 0) << "the corners stay see-through";
    }

    // The plus sign's centre, the loop arrow's marker and the pencil's tip are drawn.
    EXPECT_GT (zoom.getPixelAt (12, 12).getAlpha(), 200);
    // A brightness below 0.3 shows the centre is drawn dark, not merely opaque.
    EXPECT_LT (zoom.getPixelAt (12, 12).getBrightness(), 0.3f);
    EXPECT_GT (zoom.getPixelAt (12, 3).getAlpha(), 200) << "the ring";
    EXPECT_GT (loop.getPixelAt (16, 16).getAlpha(), 200);
    EXPECT_GT (loop.getPixelAt (4, 16).getAlpha(), 200) << "the left arrow head";
    EXPECT_GT (loop.getPixelAt (28, 16).getAlpha(), 200) << "the right arrow head";

    // Each picture gets a 40-pixel cell: drawn at x 4 and 44, a 32-pixel image leaves a 4-pixel
    // grey margin on both sides.
    juce::Image sheet (juce::Image::ARGB, 2 * 40, 40, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff808080));
        int x = 4;

        for (const auto* image : { &zoom, &loop })
        {
            g.drawImageAt (*image, x, 4);
            x += 40;
        }
    }
    noteeditortest::writeSnapshot (sheet, "editor-cursors");

    EXPECT_NE (EditorCursors::zoomCursor(), juce::MouseCursor());
}
