#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The editor's look-and-feel: a dark scheme with a gold accent and the embedded
    Roboto Medium as the default typeface.

    One instance is shared by everything open in the process (getSharedInstance): it
    is made on the first request, becomes the framework's default look-and-feel so
    that windows the framework opens by itself draw with it too, and goes with its
    last holder. Colours never change after construction; a component that wants
    another colour sets it on itself. Used on the message thread only.
*/
class ZernoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The system's own colour ids. */
    enum ColourIds
    {
        windowBackgroundColourId     = 0x2340000,
        panelBackgroundColourId      = 0x2340001,
        controlBackgroundColourId    = 0x2340002,
        textColourId                 = 0x2340003,
        accentColourId               = 0x2340004,
        textOnAccentColourId         = 0x2340005,
        fieldBackgroundColourId      = 0x2340006,
        fieldTextColourId            = 0x2340007,
        toolbarTextColourId          = 0x2340008,
        focusOutlineColourId         = 0x2340009,
        toolbarButtonBaseColourId    = 0x234000a,
        highlightColourId            = 0x234000b, ///< also the default colour of a new track
        toolbarBackgroundColourId    = 0x234000c,
        menuTextColourId             = 0x234000d,
        tooltipBackgroundColourId    = 0x234000e,
        tooltipTextColourId          = 0x234000f,
        darkGreyColourId             = 0x2340010,
        selectionColourId            = 0x2340011,
        playheadColourId             = 0x2340012,
        loopLabelBackgroundColourId  = 0x2340013,
        loopLabelTextColourId        = 0x2340014,
        rulerBackgroundColourId      = 0x2340015,
        rulerTextColourId            = 0x2340016,
        popupOutlineColourId         = 0x2340017,
        blueColourId                 = 0x2340018,
        barLineColourId              = 0x2340019,
        timeSelectionColourId        = 0x2310004,
        loopMarkerColourId           = 0x2310005,
        outsideLoopShadeColourId     = 0x2310008
    };

    /** Builds the colour scheme and loads the embedded typeface. An instance made
        here directly is never the framework default; use getSharedInstance for the
        editor's. Message thread.
    */
    ZernoLookAndFeel();
    ~ZernoLookAndFeel() override;

    /** The one process-wide instance, made on the first call and destroyed when the
        last returned reference goes. Any thread; in practice the message thread.
    */
    static std::shared_ptr<ZernoLookAndFeel> getSharedInstance();

    /** The embedded Roboto Medium, used for text-button fonts. */
    juce::Typeface::Ptr getButtonTypeface() const { return buttonTypeface; }

    //==============================================================================
    // Buttons, toggles, fields, combo boxes, labels and sliders.
    // A button named "Text" is drawn as a text link, one named "OnDlg" (or with the
    // property "HasFocus" set) gets a focus ring while it holds the keyboard focus.

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** Names and property the button drawing reads. */
    static constexpr const char* textButtonName = "Text";
    static constexpr const char* dialogButtonName = "OnDlg";
    static constexpr const char* hasFocusProperty = "HasFocus";

    /** A control's face: its control background with the accent laid over at 0.04
        pressed, 0.16 hovered, else 0.08, or grey at 0.3 when it or an ancestor is
        disabled. Colours are looked up on the component itself.
    */
    static juce::Colour getTintedFaceColour (juce::Component&, bool isHighlighted, bool isDown);
    //==============================================================================
    // Popups, alerts and bars (ZernoLookAndFeelPopups.cpp); toolbar, tabs, groups,
    // property rows and the file browser (ZernoLookAndFeelPanels.cpp).

    /** The frame colour of an alert of the given type; the window's outline colour
        for an alert without an icon. */
    static juce::Colour getAlertFrameColour (juce::MessageBoxIconType type, juce::Colour outline);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image& cachedImage) override;
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;

    void paintToolbarBackground (juce::Graphics&, int width, int height, juce::Toolbar&) override;
    void paintToolbarButtonBackground (juce::Graphics&, int width, int height, bool isMouseOver,
                                       bool isMouseDown, juce::ToolbarItemComponent&) override;
    void paintToolbarButtonLabel (juce::Graphics&, int x, int y, int width, int height,
                                  const juce::String& text, juce::ToolbarItemComponent&) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

protected:
    juce::Typeface::Ptr buttonTypeface;

private:
    void setOwnColours();
    void setFrameworkColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoLookAndFeel)
};
