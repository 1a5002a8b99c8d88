/*
 * Holds the colour as an ARGB value plus cached hue, saturation and value (h, s, v). updateHsv
 * keeps these in step after RGB edits, and colourFromHsv does the same after edits in the square
 * or the strip. ShowComponents creates each part lazily from the mode bits: the preview, four
 * channel sliders, the saturation/value square with its hue strip, the swatch buttons and a custom
 * button. Each edit goes through setCurrentColour, setHue or setSV, which ignore unchanged values.
 * They then call update(true), which pushes the colour into every part that exists and sends an
 * asynchronous change message. resized stacks the parts from top to bottom.
 */
#include "ui/colourpicker/ColorPicker.h"

#include "platform/ScopedPopupMenu.h"
#include "ui/colourpicker/ColourComponentSlider.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Lays the colour over a checker base, so its alpha shows as a blend with the base.
juce::Colour checkerColour (juce::uint32 base, juce::Colour overlay)
{
    return juce::Colour (base).overlaidWith (overlay);
}

/** Black on light colours, white on dark ones. */
juce::Colour textColourOn (juce::Colour colour)
{
    // Overlaying on white first judges the contrast against the colour as it is actually
    // displayed.
    return juce::Colours::white.overlaidWith (colour).contrasting (1.0f);
}

// Twice the edge, but at least 14 px: an edge of 7 gives 14, and an edge of 10 gives 20.
constexpr int markerSize (int edge)
{
    return edge * 2 > 14 ? edge * 2 : 14;
}
} // namespace

//==============================================================================
class ColorPicker::ColorPreviewComp : public juce::Component
{
public:
    // Shows the picker's colour as a checkerboard with its hex text in a centred label; an
    // editable preview also lets the user type a colour.
    ColorPreviewComp (ColorPicker& picker, bool editable)
        : owner (picker)
    {
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);

        // A read-only preview only displays the text.
        if (! editable)
            return;

        label.setEditable (true);
        // Input is limited to hex digits: 8 while the picker shows alpha, otherwise 6. This is
        // read when the editor opens, so it follows the mode at that moment.
        label.onEditorShow = [this]
        {
            if (auto* editor = label.getCurrentTextEditor())
                editor->setInputRestrictions (owner.shows (showAlphaChannel) ? 8 : 6, "1234567890ABCDEFabcdef");
        };
        label.onTextChange = [this]
        {
            // Read as it stands: a short text leaves the high digits (alpha first) at 0.
            const juce::Colour typed (static_cast<juce::uint32> (label.getText().getHexValue32()));

            // Typing "FF0000" with alpha shown gives 0x00FF0000, a transparent red; without alpha,
            // setCurrentColour makes it opaque red. The comparison with shownColour stops a label
            // echo from re-setting the same colour.
            if (typed != shownColour)
                owner.setCurrentColour (typed);
        };
    }

    // Does nothing while the picker's colour equals the one shown, so calling it on every update
    // costs little.
    void updateIfNeeded()
    {
        const auto newColour = owner.getCurrentColour();

        if (newColour == shownColour)
            return;

        shownColour = newColour;
        const auto textColour = textColourOn (shownColour);
        label.setColour (juce::Label::textColourId, textColour);
        label.setColour (juce::Label::textWhenEditingColourId, textColour);

        const auto withAlpha = owner.shows (showAlphaChannel);
        // Without alpha the top byte is masked off, so 0xFF336699 reads "336699"; widening to
        // int64 keeps high-alpha values from turning negative before they are formatted.
        const auto argb = static_cast<juce::int64> (withAlpha ? shownColour.getARGB() : (shownColour.getARGB() & 0xffffffu));
        // The padding keeps leading zeros: 0x0000FF becomes "0000FF", not "FF".
        label.setText (juce::String::toHexString (argb).toUpperCase().paddedLeft ('0', withAlpha ? 8 : 6),
                       juce::dontSendNotification);
        // The label is sized to the measured text, then resized re-centres it.
        textWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (label.getText())));
        resized();
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillCheckerBoard (getLocalBounds().toFloat(), 10.0f, 10.0f,
                            checkerColour (0xffdddddd, shownColour), checkerColour (0xffffffff, shownColour));
    }

    void resized() override
    {
        // The label box is 10 px wider than the text and 10 px taller than the font, centred in
        // the preview.
        label.setBounds (juce::Rectangle<int> (textWidth + 10, static_cast<int> (font.getHeight()) + 10)
                             .withCentre (getLocalBounds().getCentre()));
    }

    juce::Label& getLabel() noexcept { return label; }

private:
    ColorPicker& owner;
    juce::Colour shownColour { 0 };
    juce::Font font { 14.0f, juce::Font::bold };
    int textWidth = 0;
    juce::Label label;
};

//==============================================================================
class ColorPicker::ColorSpaceView : public juce::Component
{
public:
    // A square with saturation along x and brightness falling along y, at the picker's hue. It is
    // drawn from a cached image, and the marker is placed at the current s and v.
    ColorSpaceView (ColorPicker& picker, int edgeSize)
        : owner (picker), edge (edgeSize)
    {
        marker.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (marker);
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
    }

    void paint (juce::Graphics& g) override
    {
        // The image is built lazily at half resolution and stretched: a 200x200 view gets a
        // 100x100 image. resized and a hue change clear it so that it is rebuilt here.
        if (image.isNull())
        {
            const auto width = juce::jmax (1, getWidth() / 2);
            const auto height = juce::jmax (1, getHeight() / 2);
            image = juce::Image (juce::Image::RGB, width, height, false);
            drawnHue = owner.h;

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.setPixelAt (x, y, juce::Colour (drawnHue, static_cast<float> (x) * (1.0f / static_cast<float> (width)),
                                                          1.0f - static_cast<float> (y) * (1.0f / static_cast<float> (height)), 1.0f));
        }

        g.setOpacity (1.0f);
        // The image fills the area inside an edge-wide margin. The mouse mapping and the marker
        // use the same margin, so the marker's centre can reach the corners.
        g.drawImage (image, getLocalBounds().reduced (edge).toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    void resized() override
    {
        // Drops the cached image, because its size depends on the component's size.
        image = {};
        updateMarker();
    }

    void mouseDown (const juce::MouseEvent& e) override { mouseDrag (e); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // Maps the mouse into the inner area: with a width of 114 and an edge of 7 the inner width
        // is 100, so e.x = 57 gives 0.5. Points outside the area are clamped by setSV.
        const auto saturation = static_cast<float> (e.x - edge) / static_cast<float> (getWidth() - edge * 2);
        const auto brightness = 1.0f - static_cast<float> (e.y - edge) / static_cast<float> (getHeight() - edge * 2);
        owner.setSV (saturation, brightness);
    }

    /** Redraws the square when the hue moved since it was drawn, and places the marker. */
    void update()
    {
        // approximatelyEqual avoids a costly rebuild for tiny float differences in the hue.
        if (! juce::approximatelyEqual (drawnHue, owner.h))
        {
            image = {};
            drawnHue = owner.h;
            repaint();
        }

        updateMarker();
    }

    void updateMarker()
    {
        const auto m = markerSize (edge);
        // Centres the marker on (s, 1 - v) within the inner area. With a width of 114, an edge of
        // 7, s = 0.5 and m = 14: x = 50 + 7 - 7 = 50, so its centre is at 57.
        marker.setBounds (static_cast<int> (static_cast<float> (juce::jmax (0, getWidth() - edge * 2)) * owner.s) + edge - m / 2,
                          static_cast<int> ((1.0f - owner.v) * static_cast<float> (juce::jmax (0, getHeight() - edge * 2))) + edge - m / 2,
                          m, m);
    }

    bool hasImage() const noexcept { return image.isValid(); }

    juce::Component& getMarker() noexcept { return marker; }

private:
    // A dark ring inside a light ring, so the marker stays visible on any colour.
    struct ColourSpaceMarker : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff1a1a1a));
            g.drawEllipse (getLocalBounds().toFloat().reduced (1.0f), 1.0f);
            g.setColour (juce::Colour (0xffe6e6e6));
            g.drawEllipse (getLocalBounds().toFloat().reduced (2.0f), 1.0f);
        }
    };

    ColorPicker& owner;
    float drawnHue = 0.0f;
    const int edge;
    juce::Image image;
    ColourSpaceMarker marker;
};

//==============================================================================
class ColorPicker::HuePickerComp : public juce::Component
{
public:
    // A vertical strip with hue running from top to bottom; its marker sits at the picker's hue.
    HuePickerComp (ColorPicker& picker, int edgeSize)
        : owner (picker), edge (edgeSize)
    {
        marker.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (marker);
    }

    void paint (juce::Graphics& g) override
    {
        juce::ColourGradient gradient;
        gradient.isRadial = false;
        gradient.point1 = { 0.0f, static_cast<float> (edge) };
        gradient.point2 = { 0.0f, static_cast<float> (getHeight()) };

        // 51 stops in steps of 0.02, each a full-saturation, full-brightness hue.
        for (int i = 0; i <= 50; ++i)
        {
            const auto position = static_cast<float> (i) * 0.02f;
            gradient.addColour (position, juce::Colour (position, 1.0f, 1.0f, 1.0f));
        }

        g.setGradientFill (gradient);
        g.fillRect (getLocalBounds().reduced (edge));
    }

    void resized() override
    {
        const auto inset = getLocalBounds().reduced (edge);
        // The marker's centre is edge + h times the inner height: a height of 214, an edge of 7
        // and h = 0.25 give 7 + 50 = 57.
        const auto centreY = static_cast<float> (edge) + owner.h * static_cast<float> (juce::jmax (0, getHeight() - edge * 2));
        marker.setBounds (juce::Rectangle<int> (getWidth(), markerSize (edge))
                              .withCentre ({ inset.getCentreX(), juce::roundToInt (centreY) }));
    }

    void mouseDown (const juce::MouseEvent& e) override { mouseDrag (e); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // Uses the same inner-area mapping as the square; setHue clamps the result to 0..1.
        owner.setHue (static_cast<float> (e.y - edge) / static_cast<float> (getHeight() - edge * 2));
    }

    juce::Component& getMarker() noexcept { return marker; }

private:
    struct HueSelectorMarker : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            const auto width = static_cast<float> (getWidth());
            const auto height = static_cast<float> (getHeight());

            juce::Path triangles;
            triangles.addTriangle (1.0f, 1.0f, width * 0.3f, height * 0.5f, 1.0f, height - 1.0f);
            triangles.addTriangle (width - 1.0f, 1.0f, width * 0.7f, height * 0.5f, width - 1.0f, height - 1.0f);

            // 191 of 255 makes the triangles about three-quarters opaque.
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (191)));
            g.fillPath (triangles);
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (191)));
            g.strokePath (triangles, juce::PathStrokeType (1.2f));
        }
    };

    ColorPicker& owner;
    const int edge;
    HueSelectorMarker marker;
};

//==============================================================================
class ColorPicker::SwatchComponent : public juce::Button
{
public:
    // A button for one swatch index; it reads and writes its colour through the picker's virtual
    // swatch methods.
    SwatchComponent (ColorPicker& picker, int swatchIndex)
        : juce::Button ("cp"), owner (picker), index (swatchIndex)
    {
    }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        const auto swatchColour = owner.getSwatchColour (index);
        g.fillCheckerBoard (getLocalBounds().toFloat(), 6.0f, 6.0f,
                            checkerColour (0xffdddddd, swatchColour), checkerColour (0xffffffff, swatchColour));
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // In choose-on-click mode any click picks the swatch and notifies. Otherwise a plain click
        // sets the colour, and a popup-menu click offers the two actions.
        if (owner.shows (chooseOnSwatchClick))
        {
            choose();
            return;
        }

        if (! e.mods.isPopupMenu())
        {
            owner.setCurrentColour (owner.getSwatchColour (index));
            return;
        }

        juce::PopupMenu menu;
        menu.addItem (1, "Use this swatch as the current colour");
        menu.addSeparator();
        menu.addItem (2, "Set this swatch to the current colour");
        swatchMenu.show (std::move (menu), juce::PopupMenu::Options().withTargetComponent (this),
                         [this] (int result) { menuChosen (result); });
    }

    void mouseDoubleClick (const juce::MouseEvent&) override { choose(); }

    // Any result other than 1 or 2 does nothing.
    void menuChosen (int result)
    {
        if (result == 1)
            owner.setCurrentColour (owner.getSwatchColour (index));

        // Stores the colour only when it differs, then repaints this swatch.
        if (result == 2 && owner.getCurrentColour() != owner.getSwatchColour (index))
        {
            owner.setSwatchColour (index, owner.getCurrentColour());
            repaint();
        }
    }

private:
    // Sets the colour first, so onColourChosen already sees the new colour.
    void choose()
    {
        owner.setCurrentColour (owner.getSwatchColour (index));

        if (owner.onColourChosen)
            owner.onColourChosen (owner);
    }

    ColorPicker& owner;
    const int index;
    ScopedPopupMenu swatchMenu;
};

//==============================================================================
ColorPicker::ColorPicker()
{
    // The mode starts at 0, so every part of the default mode is created here.
    ShowComponents (defaultMode);

    // Switches to the custom colour mode and takes its ideal 300x400 size.
    customColourButton.onClick = [this]
    {
        ShowComponents (customColourMode);
        setSize (300, 400);
    };
}

ColorPicker::~ColorPicker() = default;

juce::Colour ColorPicker::colourFromHsv() const
{
    // The current alpha is kept, so HSV edits never change the transparency.
    return juce::Colour (h, s, v, colour.getFloatAlpha());
}

void ColorPicker::updateHsv()
{
    colour.getHSB (h, s, v);
}

void ColorPicker::ShowComponents (int newMode)
{
    // Refreshes h, s and v so that any newly made parts start from the current colour.
    updateHsv();
    // Only the preview, slider and square bits of changed are read, so each of those parts is
    // touched only when its bit flips. Example: the default mode 0x1b to the swatch palette 0xe0
    // gives 0x1b ^ 0xa0 = 0xbb, which hides all three.
    const auto changed = mode ^ (newMode & 0xbb);
    const auto nowShows = [newMode] (int bit) { return (newMode & bit) != 0; };

    if ((changed & showColourAtTop) != 0)
    {
        if (nowShows (showColourAtTop) && preview == nullptr)
        {
            // Whether the preview is editable is fixed by the mode that first shows it.
            preview = std::make_unique<ColorPreviewComp> (*this, nowShows (editableColour));
            preview->setComponentID ("preview");
            addChildComponent (*preview);
        }

        if (preview != nullptr)
            preview->setVisible (nowShows (showColourAtTop));
    }

    if ((changed & showSliders) != 0)
    {
        // The four sliders are made together, so sliders[0] stands for all of them.
        if (nowShows (showSliders) && sliders[0] == nullptr)
        {
            const char* names[] = { "red", "green", "blue", "alpha" };

            for (int i = 0; i < 4; ++i)
            {
                sliders[i] = std::make_unique<ColourComponentSlider> (names[i]);
                // Each slider change rebuilds the colour from all four channels.
                sliders[i]->onValueChange = [this] { changeColour(); };
                addChildComponent (*sliders[i]);
            }
        }

        if (sliders[0] != nullptr)
        {
            for (auto& slider : sliders)
                slider->setVisible (nowShows (showSliders));

            // The alpha slider needs the alpha bit as well as the slider bit.
            sliders[3]->setVisible (nowShows (showSliders) && nowShows (showAlphaChannel));
        }
    }

    if ((changed & showColourspace) != 0)
    {
        if (nowShows (showColourspace) && colourSpace == nullptr)
        {
            // The square and the strip are made together with the same edge, so a non-null
            // colourSpace implies a non-null hueStrip.
            colourSpace = std::make_unique<ColorSpaceView> (*this, colourSpaceEdge);
            hueStrip = std::make_unique<HuePickerComp> (*this, colourSpaceEdge);
            colourSpace->setComponentID ("colourspace");
            hueStrip->setComponentID ("hue");
            addChildComponent (*colourSpace);
            addChildComponent (*hueStrip);
        }

        if (colourSpace != nullptr)
        {
            colourSpace->setVisible (nowShows (showColourspace));
            hueStrip->setVisible (nowShows (showColourspace));
        }
    }

    // shows() still reads the old mode here, so the button is added only when a mode first turns
    // it on.
    if (nowShows (showCustomColourButton) && ! shows (showCustomColourButton))
        addChildComponent (customColourButton);

    customColourButton.setVisible (nowShows (showCustomColourButton));

    // Stored before update and resized so both see the new mode; update(false) refreshes the parts
    // without a change message.
    mode = newMode;
    update (false);
    resized();
}

juce::Colour ColorPicker::getCurrentColour() const
{
    // Hidden alpha reports the colour as opaque.
    return shows (showAlphaChannel) ? colour : colour.withAlpha (1.0f);
}

void ColorPicker::setCurrentColour (juce::Colour newColour)
{
    // Without alpha, 0x80FF0000 becomes 0xFFFF0000.
    if (! shows (showAlphaChannel))
        newColour = newColour.withAlpha (1.0f);

    // An unchanged colour sends no message, which also stops slider updates from looping back
    // through changeColour.
    if (newColour == colour)
        return;

    colour = newColour;
    updateHsv();
    update (true);
}

void ColorPicker::showSwatchPalette()
{
    ShowComponents (swatchPaletteMode);
}

int ColorPicker::getSwatchSpace() const
{
    const auto numSwatches = getNumSwatches();
    // Rows of 8 swatches, 22 px each, plus a gap: 10 swatches make 2 rows, so 44 + 4 = 48.
    return shows (showSwatches) && numSwatches > 0 ? 22 * ((numSwatches + 7) / 8) + edgeGap : 0;
}

int ColorPicker::getButtonSpace() const
{
    return shows (showCustomColourButton) ? edgeGap + 24 : 0;
}

juce::Point<int> ColorPicker::getIdealSize() const
{
    // Any of the preview, sliders or square asks for 300x400.
    if (shows (showColourAtTop | showSliders | showColourspace))
        return { 300, 400 };

    // Otherwise the width is 324 and the height is two gaps plus the swatches and button: 16
    // swatches give 8 + 48 + 28 = 84. Without swatches the height is 8 + 300.
    return { 324, edgeGap * 2 + (shows (showSwatches) ? getSwatchSpace() + getButtonSpace() : 300) };
}

int ColorPicker::getNumSwatches() const
{
    // The base picker has no swatches; the four virtual methods supply them in an override.
    return 0;
}

juce::Colour ColorPicker::getSwatchColour (int) const
{
    return juce::Colours::black;
}

void ColorPicker::setSwatchColour (int, juce::Colour)
{
}

juce::String ColorPicker::getSwatchDescription (int) const
{
    return {};
}

// Pushes the current colour into every part that exists, then optionally announces it.
void ColorPicker::update (bool sendChangeMessage)
{
    if (sliders[0] != nullptr)
    {
        // Asynchronous: the four values are all set before any of them sets the colour.
        sliders[0]->setValue (colour.getRed());
        sliders[1]->setValue (colour.getGreen());
        sliders[2]->setValue (colour.getBlue());
        sliders[3]->setValue (colour.getAlpha());
    }

    if (colourSpace != nullptr)
    {
        colourSpace->update();
        // resized re-places the hue marker at the new h.
        hueStrip->resized();
    }

    if (preview != nullptr)
        preview->updateIfNeeded();

    // ChangeBroadcaster sends its message asynchronously, so listeners run later on the message
    // thread.
    if (sendChangeMessage)
        ChangeBroadcaster::sendChangeMessage();
}

void ColorPicker::changeColour()
{
    if (sliders[0] == nullptr)
        return;

    // The slider's 0..255 step-1 range keeps the value within a byte.
    const auto channel = [this] (int i) { return static_cast<juce::uint8> (static_cast<int> (sliders[i]->getValue())); };
    // Goes through setCurrentColour, so a slider set to its own value does not re-announce.
    setCurrentColour (juce::Colour (channel (0), channel (1), channel (2), channel (3)));
}

void ColorPicker::setHue (float newHue)
{
    // A drag above the strip gives a negative hue, which clamps to 0.
    newHue = juce::jlimit (0.0f, 1.0f, newHue);

    if (juce::approximatelyEqual (h, newHue))
        return;

    h = newHue;
    // h is kept as set rather than re-derived from the colour, so the hue survives while the
    // saturation is 0.
    colour = colourFromHsv();
    update (true);
}

void ColorPicker::setSV (float newSaturation, float newValue)
{
    newSaturation = juce::jlimit (0.0f, 1.0f, newSaturation);
    newValue = juce::jlimit (0.0f, 1.0f, newValue);

    // When neither value moved, nothing updates.
    if (juce::approximatelyEqual (s, newSaturation) && juce::approximatelyEqual (v, newValue))
        return;

    s = newSaturation;
    v = newValue;
    colour = colourFromHsv();
    update (true);
}

void ColorPicker::paint (juce::Graphics& g)
{
    // Uses juce::ColourSelector's colour IDs, so look-and-feel colours set for that class apply
    // here.
    g.fillAll (findColour (juce::ColourSelector::backgroundColourId));

    if (! shows (showSliders))
        return;

    g.setColour (findColour (juce::ColourSelector::labelTextColourId));
    g.setFont (11.0f);

    // Each visible slider's name is drawn right-aligned, ending 8 px left of the slider.
    for (auto& slider : sliders)
        if (slider != nullptr && slider->isVisible())
            g.drawText (slider->getName() + ":", 0, slider->getY(), slider->getX() - 8, slider->getHeight(),
                        juce::Justification::centredRight, false);
}

void ColorPicker::resized()
{
    const auto w = getWidth();
    const auto hgt = getHeight();
    const auto g = edgeGap;
    const auto numSwatches = getNumSwatches();

    const auto numSliders = shows (showAlphaChannel) ? 4 : 3;
    const auto swatchSpace = getSwatchSpace();
    const auto buttonSpace = getButtonSpace();
    // Sliders take up to 30% of the height, capped at 22 px each plus a gap: at 400 px with 4
    // sliders, min(120, 92) = 92.
    const auto sliderSpace = shows (showSliders) ? juce::jmin (juce::roundToInt (hgt * 0.3), 22 * numSliders + g) : 0;
    // The preview row takes min(20% of the height, 38), which is 38 at 400 px; without a preview
    // it is just the gap.
    const auto topSpace = shows (showColourAtTop) ? juce::jmin (juce::roundToInt (hgt * 0.2), 30 + 2 * g) : g;

    if (preview != nullptr)
        preview->setBounds (g, g, w - 2 * g, topSpace - 2 * g);

    auto y = topSpace;

    if (shows (showColourspace) && colourSpace != nullptr)
    {
        const auto hueWidth = juce::jmin (50, juce::roundToInt (w * 0.15));
        // The square gets the remaining height. At 300x400: the hue width is min(50, 45) = 45, the
        // square is 300 - 45 - 8 = 247 wide and 400 - 38 - 92 - 4 = 266 high.
        colourSpace->setBounds (g, y, w - hueWidth - g - 4, hgt - topSpace - sliderSpace - swatchSpace - buttonSpace - g);
        const auto hueX = colourSpace->getRight() + 4;
        hueStrip->setBounds (hueX, y, w - g - hueX, colourSpace->getHeight());
        // y moves to the top of the block below the square.
        y = hgt - sliderSpace - swatchSpace - buttonSpace - g;
    }

    if (shows (showSliders) && sliders[0] != nullptr)
    {
        // 92 / 4 = 23 px per slider, each 21 px tall with a 2 px gap.
        const auto sliderHeight = juce::jmax (4, sliderSpace / numSliders);

        for (int i = 0; i < numSliders; ++i)
        {
            sliders[i]->setBounds (juce::roundToInt (w * 0.2), y, juce::roundToInt (w * 0.72), sliderHeight - 2);
            y += sliderHeight;
        }
    }

    auto swatchTop = y;

    if (shows (showSwatches) && numSwatches > 0)
    {
        y += g;
        swatchTop = y;
        // Eight columns: a width of 324 gives 39 px per swatch.
        const auto swatchWidth = (w - 8) / 8;

        // Buttons are rebuilt only when the swatch count changes.
        if (swatchButtons.size() != numSwatches)
        {
            swatchButtons.clear();

            for (int i = 0; i < numSwatches; ++i)
            {
                auto* swatch = swatchButtons.add (new SwatchComponent (*this, i));
                swatch->setTooltip (getSwatchDescription (i));
                addAndMakeVisible (swatch);
            }
        }

        auto x = 4;

        for (int i = 0; i < numSwatches; ++i)
        {
            swatchButtons[i]->setBounds (x + 2, y + 2, swatchWidth - 4, 18);
            x += swatchWidth;

            // After every 8th swatch, the next one starts a new row.
            if ((i + 1) % 8 == 0)
            {
                x = 4;
                y += 22;
            }
        }
    }

    // Swatches are kept but hidden when the mode drops showSwatches.
    for (auto* swatch : swatchButtons)
        swatch->setVisible (shows (showSwatches));

    if (shows (showCustomColourButton))
        customColourButton.setBounds (4, g + 22 * ((numSwatches + 7) / 8) + swatchTop, w - 2 * g - 4, 24);
}
