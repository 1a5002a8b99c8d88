/*
 * Draws the application's popups (menus, tooltips, call-out boxes, alert windows, progress bars,
 * scrollbars and resizer bars) for ZernoLookAndFeel. getTooltipBounds and drawTooltip build their
 * text with the same layoutTooltipText helper, so the window is sized from the same layout that is
 * later drawn. createAlertWindow lets the framework build an alert, then clamps its size with
 * clampAlertSize and saves the raw message in a component property. drawAlertBox reads that
 * property back to wrap the title and message again when the window ended up narrower than the
 * text layout.
 */
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include "BinaryData.h"
#include "ui/lookandfeel/AssetHelpers.h"

namespace
{
constexpr float tooltipFontHeight = 15.0f;
constexpr float tooltipMaxWidth = 400.0f;
// Width, in pixels, of the column that the 80 px icon takes on the left of an alert; the text
// starts 21 px past it.
constexpr int alertIconColumn = 90;
constexpr int minAlertWidth = 400;
constexpr int maxAlertWidth = 800;
constexpr int minAlertHeight = 200;
// Property key shared by createAlertWindow, which writes the message, and drawAlertBox, which
// reads it to rebuild the text layout.
constexpr auto alertMessageProperty = "alertMessage";

// Builds bold, centred tooltip text at most 400 px wide; getTooltipBounds lays it out in black
// only to measure it, and drawTooltip lays it out again in the real text colour.
juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, juce::Font (tooltipFontHeight, juce::Font::bold), colour);

    juce::TextLayout layout;

    // Explicit line breaks stay as written; anything else wraps into balanced lines.
    if (text.containsChar ('\n'))
        layout.createLayout (s, tooltipMaxWidth, 10000000.0f);
    else
        layout.createLayoutWithBalancedLineLengths (s, tooltipMaxWidth);

    return layout;
}

/** The alert's icon, tinted once; null for an alert without one. */
std::unique_ptr<juce::Drawable> createAlertIcon (juce::MessageBoxIconType type, juce::Colour colour)
{
    // An alert with no icon gets no column, and drawAlertBox then starts the text at x = 21.
    if (type == juce::MessageBoxIconType::NoIcon)
        return {};

    // Only the warning type gets the warning image; question, info and any other type take the
    // question image.
    const auto warning = type == juce::MessageBoxIconType::WarningIcon;
    auto icon = juce::Drawable::createFromImageData (warning ? BinaryData::alertwarning_svg : BinaryData::alertquestion_svg,
                                                     static_cast<size_t> (warning ? BinaryData::alertwarning_svgSize
                                                                                  : BinaryData::alertquestion_svgSize));

    // A null result from parsing is returned as it is, and drawAlertBox then treats the alert as
    // having no icon.
    if (icon != nullptr)
        AssetHelpers::ApplyToggleStyle (*icon, colour);

    return icon;
}

/** Limits the alert to 400–800 px wide and at least 200 px high around its centre,
    and places its buttons as the framework does for that size. */
void clampAlertSize (juce::AlertWindow& alert)
{
    // For example, 300 × 150 becomes 400 × 200, 900 × 300 becomes 800 × 300, and 500 × 250 is left
    // as it is.
    const auto width = juce::jlimit (minAlertWidth, maxAlertWidth, alert.getWidth());
    const auto height = juce::jmax (minAlertHeight, alert.getHeight());

    // An alert already in range keeps the framework's own button positions, because the loop below
    // is skipped.
    if (width == alert.getWidth() && height == alert.getHeight())
        return;

    alert.setBounds (alert.getBounds().withSizeKeepingCentre (width, height));

    constexpr int spacer = 16;
    juce::Array<juce::Component*> buttons;
    // Starting at minus one spacer leaves n − 1 gaps for n buttons; two 80 px buttons give 176 px
    // in total.
    auto totalWidth = -spacer;

    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
        {
            buttons.add (child);
            totalWidth += child->getWidth() + spacer;
        }

    // With that 176 px row in a 400 px alert, the first button starts at x = (400 − 176) / 2 =
    // 112.
    auto x = (width - totalWidth) / 2;

    for (auto* button : buttons)
    {
        // Each button's bottom edge sits at 95 % of the alert's height; at 200 px high that is y =
        // 190.
        button->setTopLeftPosition (x, alert.proportionOfHeight (0.95f) - button->getHeight());
        x += button->getWidth() + spacer;
    }
}
} // namespace

// Question, warning and info alerts each get a fixed frame colour, and an alert without an icon
// keeps the outline colour it passes in.
juce::Colour ZernoLookAndFeel::getAlertFrameColour (juce::MessageBoxIconType type, juce::Colour outline)
{
    switch (type)
    {
        case juce::MessageBoxIconType::QuestionIcon: return juce::Colour (0xffd5d080);
        case juce::MessageBoxIconType::WarningIcon:  return juce::Colour (0xffda5151);
        case juce::MessageBoxIconType::InfoIcon:     return juce::Colour (0xff54c4f1);
        case juce::MessageBoxIconType::NoIcon:       break;
    }

    return outline;
}

void ZernoLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    // The outline is forced opaque whatever the alpha of the stored colour, and it is drawn as a 1
    // px rectangle on the menu's edge.
    g.setColour (findColour (popupOutlineColourId).withAlpha (1.0f));
    g.drawRect (0, 0, width, height, 1);
}

// Places the tooltip away from the screen's centre so it does not cover the pointer, then keeps it
// inside the parent area.
juce::Rectangle<int> ZernoLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // Adds 18 px across and 8 px down around the text; a 200 × 17 layout gives a 218 × 25 window.
    const auto w = static_cast<int> (layout.getWidth() + 18.0f);
    const auto h = static_cast<int> (layout.getHeight() + 8.0f);

    // Right of centre, the tooltip ends 12 px left of the pointer (x − 230 for w = 218); otherwise
    // it starts 24 px to its right. Vertically it sits 6 px above or below the pointer.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void ZernoLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The window's full local area is used, from the origin, for the fill, the 1 px frame and the
    // text.
    const juce::Rectangle<int> bounds (width, height);

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId).withAlpha (1.0f));
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds, 1);

    // The text is centred in the whole window, which getTooltipBounds made 18 × 8 px larger than
    // the layout.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds.toFloat());
}

void ZernoLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                 juce::Image& cachedImage)
{
    // The drop shadow is drawn into the caller's cachedImage only while that image is null, so
    // later paints reuse it as it is.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colour (0xb2000000), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    // The body uses the tooltip background colour, forced opaque, over the shadow.
    g.setColour (findColour (tooltipBackgroundColourId).withAlpha (1.0f));
    g.fillPath (path);

    // The 2 px accent border is drawn only when there is an outline to stroke.
    if (! path.isEmpty())
    {
        g.setColour (findColour (accentColourId).withAlpha (1.0f));
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }
}

// Builds the alert with the framework, pins it above other windows, limits its size, and flags its
// buttons.
juce::AlertWindow* ZernoLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    auto* alert = LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                     associatedComponent);
    alert->setAlwaysOnTop (true);
    // The raw message is saved before the window is laid out again, so drawAlertBox can rebuild
    // the text from it later.
    alert->getProperties().set (alertMessageProperty, message);
    clampAlertSize (*alert);

    // Clearing the text first makes the next call a real change, so the message is laid out again
    // at the clamped size.
    alert->setMessage ({});
    alert->setMessage (message);

    // Laying the message out again only ever widens the window, past the limit for a
    // long message with an icon: bring it back.
    clampAlertSize (*alert);

    // Every text button is moved 20 px to the right after the last clamp, and each is marked with
    // hasFocusProperty.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->setTopLeftPosition (button->getPosition().translated (20, 0));
            button->getProperties().set (hasFocusProperty, true);
        }

    return alert;
}

void ZernoLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                     juce::TextLayout& textLayout)
{
    // Frame sizes are kept at zero or more; a 1 × 1 window gives w = h = 0.
    const auto w = juce::jmax (0, alert.getWidth() - 2);
    const auto h = juce::jmax (0, alert.getHeight() - 2);

    juce::Path box;
    box.addRoundedRectangle (0.0f, 0.0f, static_cast<float> (alert.getWidth()), static_cast<float> (alert.getHeight()), 3.0f);

    const auto background = alert.findColour (juce::AlertWindow::backgroundColourId);
    // The top colour moves each RGB channel about 9 % closer to 255; a red of 100 gives 255 − 155
    // / 1.1 = 114.
    const auto brighter = juce::Colour::fromRGBA (static_cast<juce::uint8> (255 - (255 - background.getRed()) / 1.1f),
                                                  static_cast<juce::uint8> (255 - (255 - background.getGreen()) / 1.1f),
                                                  static_cast<juce::uint8> (255 - (255 - background.getBlue()) / 1.1f),
                                                  background.getAlpha());
    // The bottom colour divides each channel by 1.05; a red of 100 gives 95. Alpha is kept in both
    // colours.
    const auto darker = juce::Colour::fromRGBA (static_cast<juce::uint8> (background.getRed() / 1.05f),
                                                static_cast<juce::uint8> (background.getGreen() / 1.05f),
                                                static_cast<juce::uint8> (background.getBlue() / 1.05f),
                                                background.getAlpha());
    // The gradient runs from the top at mid-width to the bottom at 55 % of the width, so the
    // shading slants a little.
    g.setGradientFill (juce::ColourGradient (brighter, 0.5f * static_cast<float> (w), 0.0f,
                                             darker, 0.55f * static_cast<float> (w), static_cast<float> (h), false));
    g.fillPath (box);

    const auto type = alert.getAlertType();
    g.setColour (getAlertFrameColour (type, alert.findColour (juce::AlertWindow::outlineColourId)));
    g.strokePath (box, juce::PathStrokeType (2.0f));

    auto iconColumn = 0;

    // The icon is tinted with the highlight colour and stretched into an 80 × 80 box at (10, 10).
    if (auto icon = createAlertIcon (type, findColour (highlightColourId)))
    {
        icon->drawWithin (g, { 10.0f, 10.0f, 80.0f, 80.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
        iconColumn = alertIconColumn;
    }

    // For an 800 px alert with an icon, w = 798 and the text area starts at x = 111 and is 798 −
    // 111 − 20 = 667 px wide.
    const juce::Rectangle<int> textArea (iconColumn + 21, 20, w - (iconColumn + 21) - 20,
                                         h - getAlertWindowButtonHeight() - 20);

    // A window narrowed to the width limit gets its text wrapped again to fit.
    if (textLayout.getWidth() > static_cast<float> (textArea.getWidth()) && textArea.getWidth() > 0)
    {
        juce::AttributedString text;
        // The rebuilt text is the window's name in the title font, then a blank line and the
        // stored message in the message font.
        text.append (alert.getName(), getAlertWindowTitleFont());
        const auto message = alert.getProperties()[alertMessageProperty].toString();

        if (message.isNotEmpty())
            text.append ("\n\n" + message, getAlertWindowMessageFont());

        // Text is centred only on alerts without an icon; with an icon it hangs top-left beside
        // the icon column.
        text.setJustification (type == juce::MessageBoxIconType::NoIcon ? juce::Justification::centredTop
                                                                        : juce::Justification::topLeft);
        text.setColour (alert.findColour (juce::AlertWindow::textColourId));
        textLayout.createLayoutWithBalancedLineLengths (text, static_cast<float> (textArea.getWidth()));
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textArea.toFloat());
}

// The button height also sets the space kept free below the text area in drawAlertBox.
int ZernoLookAndFeel::getAlertWindowButtonHeight()
{
    return 30;
}

juce::Font ZernoLookAndFeel::getAlertWindowTitleFont()
{
    return juce::Font (20.0f, juce::Font::bold);
}

juce::Font ZernoLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font (18.0f);
}

juce::Font ZernoLookAndFeel::getAlertWindowFont()
{
    return juce::Font (18.0f);
}

void ZernoLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                        double progress, const juce::String& textToShow)
{
    // Progress from 0 to 1 fills from the left; any value outside that range draws moving stripes.
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);
    const auto bounds = bar.getLocalBounds().toFloat();
    const auto fheight = static_cast<float> (height);

    g.setColour (background);
    g.fillRoundedRectangle (bounds, fheight * 0.5f);

    if (progress >= 0.0 && progress <= 1.0)
    {
        g.setColour (foreground);
        // The fill is a plain rectangle progress × width wide; 0.25 on a 200 px bar fills 50 px.
        g.fillRect (0.0f, 0.0f, static_cast<float> (progress * bar.getWidth()), fheight);
    }
    else
    {
        // Indeterminate: stripes moving with the clock.
        const auto stripeWidth = height * 2;
        // For a 20 px bar the stripes repeat every 40 px and shift 1 px every 15 ms; at a counter
        // of 3150, 210 % 40 = 10, so the first stripe starts at x = −10.
        const auto position = stripeWidth > 0
                                ? static_cast<int> (juce::Time::getMillisecondCounter() / 15) % stripeWidth
                                : 0;
        const auto halfStripe = static_cast<float> (stripeWidth) * 0.5f;
        juce::Path stripes;

        // Each stripe is a slanted band half a period wide, and stripes are added until they pass
        // the right edge by one period. A bar of zero height adds none.
        for (auto x = static_cast<float> (-position); stripeWidth > 0 && x < static_cast<float> (width + stripeWidth);
             x += static_cast<float> (stripeWidth))
            stripes.addQuadrilateral (x, 0.0f, x + halfStripe, 0.0f, x, fheight, x - halfStripe, fheight);

        // The rounded bar shape is painted once into an image and used as a tiled fill at 85 %
        // opacity, so the stripes take the bar's colour and rounded ends.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        {
            juce::Graphics imageGraphics (image);
            imageGraphics.setColour (foreground);
            imageGraphics.fillRoundedRectangle (bounds, fheight * 0.5f);
        }

        g.setTiledImageFill (image, 0, 0, 0.85f);
        g.fillPath (stripes);
    }

    if (textToShow.isNotEmpty())
    {
        // The text takes whichever colour contrasts with both the track and the fill, at 60 % of
        // the bar's height.
        g.setColour (juce::Colour::contrasting (background, foreground));
        g.setFont (fheight * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void ZernoLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                      int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                      bool isMouseOver, bool)
{
    // The thumb spans the whole cross axis at the position and length the scrollbar gives.
    auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                     : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    // The thumb is inset 1 px on every side, with sizes kept at zero or more.
    thumb = { thumb.getX() + 1, thumb.getY() + 1, juce::jmax (0, thumb.getWidth() - 2), juce::jmax (0, thumb.getHeight() - 2) };

    const auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    // The thumb is opaque under the mouse and at alpha 128 otherwise.
    g.setColour (isMouseOver ? colour : colour.withAlpha (static_cast<juce::uint8> (128)));
    g.fillRoundedRectangle (thumb.toFloat(), 4.0f);
}

void ZernoLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar,
                                                        bool isMouseOver, bool isMouseDragging)
{
    // The bar always shows the panel background; the accent strip is drawn only while the mouse is
    // over it or dragging it.
    g.setColour (findColour (panelBackgroundColourId));
    g.fillRect (0, 0, w, h);

    if (! (isMouseOver || isMouseDragging))
        return;

    const auto accent = findColour (accentColourId);
    // The accent is darkened by dividing each channel by 1.4 (a red of 210 gives 150) and drawn at
    // alpha 128.
    g.setColour (juce::Colour::fromRGBA (static_cast<juce::uint8> (accent.getRed() / 1.4f),
                                         static_cast<juce::uint8> (accent.getGreen() / 1.4f),
                                         static_cast<juce::uint8> (accent.getBlue() / 1.4f), 128));

    // The strip is inset 3 px on both sides across the bar, so a 10 px wide vertical bar shows a 4
    // px strip.
    if (isVerticalBar)
        g.fillRect (3, 0, juce::jmax (0, w - 6), h);
    else
        g.fillRect (0, 3, w, juce::jmax (0, h - 6));
}
