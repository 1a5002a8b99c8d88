/*
 * Pins ZernoLookAndFeel's colour scheme, its fonts and the lifetime of its shared instance. Two
 * tables list colour ids with exact ARGB values: the scheme's own ids and framework ids it sets.
 * One test checks each is specified and matches, comparing 8-digit hex strings so failures read
 * clearly. Other tests check that framework ids outside the scheme keep LookAndFeel_V4's values
 * and that fonts without a typeface resolve to the embedded Roboto Medium. The last test checks
 * that getSharedInstance hands out one instance, installs it as the default while held, and that
 * after the last holder goes the default is no longer a ZernoLookAndFeel.
 */
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

#include <span>

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// One row of a colour table: the name labels a failure, id is looked up in the look-and-feel, and
// argb is the exact expected value.
struct ColourCase
{
    const char* name;
    int id;
    juce::uint32 argb;
};

using L = ZernoLookAndFeel;

// The scheme's own ids. Several share a value: panelBackground, controlBackground and
// toolbarBackground are all 0xff151a1f.
const ColourCase ownColours[] = {
    { "windowBackground", L::windowBackgroundColourId, 0xff101319 },
    { "panelBackground", L::panelBackgroundColourId, 0xff151a1f },
    { "controlBackground", L::controlBackgroundColourId, 0xff151a1f },
    { "text", L::textColourId, 0xffb9c5c6 },
    { "accent", L::accentColourId, 0xffceaf5a },
    { "textOnAccent", L::textOnAccentColourId, 0xff000000 },
    { "fieldBackground", L::fieldBackgroundColourId, 0xff1e1c15 },
    { "fieldText", L::fieldTextColourId, 0xffb9c5c6 },
    { "toolbarText", L::toolbarTextColourId, 0xdee7e7ff },
    { "focusOutline", L::focusOutlineColourId, 0xe7cfb65b },
    { "toolbarButtonBase", L::toolbarButtonBaseColourId, 0xff000000 },
    { "highlight", L::highlightColourId, 0xffc9ac5c },
    { "toolbarBackground", L::toolbarBackgroundColourId, 0xff151a1f },
    { "menuText", L::menuTextColourId, 0xffc9ac5c },
    { "tooltipBackground", L::tooltipBackgroundColourId, 0x9e141414 },
    { "tooltipText", L::tooltipTextColourId, 0xfff4f4f4 },
    { "darkGrey", L::darkGreyColourId, 0xff181818 },
    { "selection", L::selectionColourId, 0xffebc661 },
    { "playhead", L::playheadColourId, 0xffc0a922 },
    { "loopLabelBackground", L::loopLabelBackgroundColourId, 0x00ff0000 },
    { "loopLabelText", L::loopLabelTextColourId, 0xff74acff },
    { "rulerBackground", L::rulerBackgroundColourId, 0xff263238 },
    { "rulerText", L::rulerTextColourId, 0xffd3d3d3 },
    { "popupOutline", L::popupOutlineColourId, 0xff7f88ff },
    { "blue", L::blueColourId, 0xff5c9df4 },
    { "barLine", L::barLineColourId, 0xccffffff },
    { "timeSelection", L::timeSelectionColourId, 0xffebc661 },
    { "loopMarker", L::loopMarkerColourId, 0xffffd700 },
    { "outsideLoopShade", L::outsideLoopShadeColourId, 0x66484848 },
};

// The framework's ids with the values the scheme derives for them (alpha, darker and
// brighter applied to the own colours), written out as the resulting numbers.
const ColourCase frameworkColours[] = {
    { "ResizableWindow::background", 0x1005700, 0xff101319 },
    { "DocumentWindow::text", 0x1005701, 0xffffffff },
    { "Label::text", 0x1000281, 0xffb9c5c6 },
    { "Label::textWhenEditing", 0x1000284, 0xffb9c5c6 },
    { "HyperlinkButton::text", 0x1001f00, 0xffceaf5a },
    { "TextEditor::background", 0x1000200, 0xff1e1c15 },
    { "TextEditor::text", 0x1000201, 0xffb9c5c6 },
    { "TextEditor::outline", 0x1000205, 0x00000000 },
    { "TextEditor::focusedOutline", 0x1000206, 0xe7cfb65b },
    { "TextEditor::highlight", 0x1000202, 0xbfceaf5a },
    { "TextEditor::highlightedText", 0x1000203, 0xff000000 },
    { "CaretComponent::caret", 0x1000204, 0xffceaf5a },
    { "TextButton::button", 0x1000100, 0x66ceaf5a },
    { "TextButton::buttonOn", 0x1000101, 0xffceaf5a },
    { "TextButton::textColourOn", 0x1000103, 0xffb9c5c6 },
    { "TextButton::textColourOff", 0x1000102, 0xffb9c5c6 },
    { "ToggleButton::text", 0x1006501, 0xffb9c5c6 },
    { "ToggleButton::tick", 0x1006502, 0xffceaf5a },
    { "ToggleButton::tickDisabled", 0x1006503, 0xff808080 },
    { "ComboBox::background", 0x1000b00, 0xff1e1c15 },
    { "ComboBox::text", 0x1000a00, 0xffc9ac5c },
    { "ComboBox::outline", 0x1000c00, 0x00000000 },
    { "ComboBox::focusedOutline", 0x1000f00, 0xe7cfb65b },
    { "ComboBox::button", 0x1000d00, 0xffceaf5a },
    { "ComboBox::arrow", 0x1000e00, 0xffb9c5c6 },
    { "Slider::background", 0x1001200, 0xff0f1216 },
    { "Slider::thumb", 0x1001300, 0xffd6bc75 },
    { "Slider::track", 0x1001310, 0xff89743c },
    { "Slider::rotarySliderFill", 0x1001311, 0xffceaf5a },
    { "Slider::rotarySliderOutline", 0x1001312, 0xff89743c },
    { "Slider::textBoxText", 0x1001400, 0xffb9c5c6 },
    { "Slider::textBoxBackground", 0x1001500, 0xff1e1c15 },
    { "Slider::textBoxHighlight", 0x1001600, 0xbfceaf5a },
    { "Slider::textBoxOutline", 0x1001700, 0x00000000 },
    { "PopupMenu::background", 0x1000700, 0xff151a1f },
    { "PopupMenu::text", 0x1000600, 0xffc9ac5c },
    { "PopupMenu::headerText", 0x1000601, 0xbf000000 },
    { "PopupMenu::highlightedBackground", 0x1000900, 0xbfceaf5a },
    { "PopupMenu::highlightedText", 0x1000800, 0xff000000 },
    { "GroupComponent::outline", 0x1005400, 0xe7cfb65b },
    { "GroupComponent::text", 0x1005410, 0xe7cfb65b },
    { "TooltipWindow::background", 0x1001b00, 0x9e141414 },
    { "TooltipWindow::text", 0x1001c00, 0xfff4f4f4 },
    { "TooltipWindow::outline", 0x1001c10, 0xff7f88ff },
    { "BubbleComponent::background", 0x1000af0, 0x9e141414 },
    { "BubbleComponent::outline", 0x1000af1, 0xff7f88ff },
    { "PropertyComponent::background", 0x1008300, 0xff151a1f },
    { "PropertyComponent::labelText", 0x1008301, 0xffb9c5c6 },
    { "TextPropertyComponent::background", 0x100e401, 0xff151a1f },
    { "TextPropertyComponent::text", 0x100e402, 0xffb9c5c6 },
    { "TextPropertyComponent::outline", 0x100e403, 0x00000000 },
    { "BooleanPropertyComponent::background", 0x100e801, 0xff151a1f },
    { "BooleanPropertyComponent::outline", 0x100e803, 0x00000000 },
    { "TreeView::background", 0x1000500, 0xff1e1c15 },
    { "TreeView::lines", 0x1000501, 0xff000000 },
    { "TreeView::dragAndDropIndicator", 0x1000502, 0xffceaf5a },
    { "TreeView::selectedItemBackground", 0x1000503, 0x4cceaf5a },
    { "TreeView::oddItems", 0x1000504, 0xff1e1c15 },
    { "TreeView::evenItems", 0x1000505, 0xff1e1c15 },
    { "ListBox::background", 0x1002800, 0xff1e1c15 },
    { "ListBox::text", 0x1002820, 0xffb9c5c6 },
    { "ListBox::outline", 0x1002810, 0x00000000 },
    { "ScrollBar::background", 0x1000300, 0xff0f1216 },
    { "ScrollBar::thumb", 0x1000400, 0xffceaf5a },
    { "ScrollBar::track", 0x1000401, 0xff89743c },
    { "TabbedComponent::background", 0x1005800, 0xff151a1f },
    { "TabbedComponent::outline", 0x1005801, 0x00000000 },
    { "DirectoryContentsDisplayComponent::text", 0x1000541, 0xffb9c5c6 },
    { "DirectoryContentsDisplayComponent::highlight", 0x1000540, 0xbfceaf5a },
    { "DirectoryContentsDisplayComponent::highlightedText", 0x1000542, 0xff000000 },
    { "ProgressBar::background", 0x1001900, 0xff151a1f },
    { "ProgressBar::foreground", 0x1001a00, 0xffceaf5a },
    { "KeyMappingEditorComponent::background", 0x100ad00, 0xff1e1c15 },
    { "KeyMappingEditorComponent::text", 0x100ad01, 0xffb9c5c6 },
    { "AlertWindow::background", 0x1001800, 0xff151a1f },
    { "AlertWindow::text", 0x1001810, 0xffb9c5c6 },
    { "AlertWindow::outline", 0x1001820, 0xff7f88ff },
    { "FileBrowserComponent::currentPathBoxBackground", 0x1000640, 0xff1e1c15 },
    { "FileBrowserComponent::filenameBoxBackground", 0x1000643, 0xff1e1c15 },
    { "FileBrowserComponent::currentPathBoxText", 0x1000641, 0xffb9c5c6 },
    { "FileBrowserComponent::filenameBoxText", 0x1000644, 0xffb9c5c6 },
    { "FileBrowserComponent::currentPathBoxArrow", 0x1000642, 0xffceaf5a },
    { "LassoComponent::lassoFill", 0x1000440, 0x4cceaf5a },
    { "MidiKeyboardComponent::mouseOverKeyOverlay", 0x1005003, 0xffd097f7 },
    { "MidiKeyboardComponent::keyDownOverlay", 0x1005004, 0xffbd73ef },
    { "SidePanel::background", 0x100f001, 0xff151a1f },
    { "SidePanel::titleText", 0x100f002, 0xffb9c5c6 },
    { "SidePanel::shadowBase", 0x100f003, 0x00000000 },
    { "SidePanel::dismissButtonNormal", 0x100f004, 0xff9aa4a5 },
    { "SidePanel::dismissButtonOver", 0x100f005, 0xff737b7b },
};

juce::String hex (juce::uint32 argb)
{
    // toHexString takes an int, hence the cast. The padding keeps leading zeros: 0x00000000 prints
    // as "00000000", not "0", so transparent values compare and print in the same 8-digit form.
    return juce::String::toHexString (static_cast<int> (argb)).paddedLeft ('0', 8);
}

TEST (ZernoLookAndFeelTest, OwnAndFrameworkColourIdsHoldTheSchemesValues)
{
    ZernoLookAndFeel lookAndFeel;

    // Both tables are walked as spans of one type, so a single loop covers them.
    for (const auto table : { std::span<const ColourCase> (ownColours), std::span<const ColourCase> (frameworkColours) })
        for (const auto& c : table)
        {
            // ASSERT ends the test at the first id the scheme does not set, before its value is
            // compared.
            ASSERT_TRUE (lookAndFeel.isColourSpecified (c.id)) << c.name;
            EXPECT_EQ (hex (lookAndFeel.findColour (c.id).getARGB()), hex (c.argb)) << c.name;
        }

    // Fully transparent, although its colour channels are red.
    EXPECT_EQ (lookAndFeel.findColour (ZernoLookAndFeel::loopLabelBackgroundColourId).getAlpha(), 0);
}

TEST (ZernoLookAndFeelTest, FrameworkIdsOutsideTheSchemeKeepTheFrameworksDarkValues)
{
    ZernoLookAndFeel zerno;
    juce::LookAndFeel_V4 framework;

    // Four framework ids outside both tables; each must equal a plain LookAndFeel_V4's value.
    for (const auto id : { (int) juce::DrawableButton::textColourId, (int) juce::Toolbar::backgroundColourId,
                           (int) juce::Toolbar::buttonMouseOverBackgroundColourId,
                           (int) juce::FileChooserDialogBox::titleTextColourId })
        EXPECT_EQ (hex (zerno.findColour (id).getARGB()), hex (framework.findColour (id).getARGB()))
            << juce::String::toHexString (id);
}

TEST (ZernoLookAndFeelTest, EveryFontWithoutATypefaceRendersInTheEmbeddedRobotoMedium)
{
    ZernoLookAndFeel lookAndFeel;
    const auto roboto = lookAndFeel.getButtonTypeface();

    // ASSERT, because the lines after it dereference the typeface.
    ASSERT_NE (roboto, nullptr);
    EXPECT_EQ (roboto->getName(), "Roboto");
    EXPECT_EQ (roboto->getStyle(), "Medium");

    // A font made by height alone asks the look-and-feel for its typeface.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), roboto);
    // A bold request resolves to the same Medium typeface.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (20.0f, juce::Font::bold)), roboto);

    // Glyphs come from the embedded file, not an empty fallback.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (roboto).withHeight (20.0f), "Zerno", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    // "Zerno" at 20 px is wider than 20 px only if real glyph outlines were produced.
    EXPECT_GT (outline.getBounds().getWidth(), 20.0f);
}

TEST (SharedLookAndFeel, IsOneInstanceMadeTheDefaultAndGoesWithItsLastHolder)
{
    // Observes the instance without owning it, so expiry shows when the last holder has gone.
    std::weak_ptr<ZernoLookAndFeel> watched;
    // Kept outside the scope so the recreated instance can be compared against it.
    juce::uint32 firstHighlight = 0;

    {
        auto first = ZernoLookAndFeel::getSharedInstance();
        auto second = ZernoLookAndFeel::getSharedInstance();
        watched = first;

        EXPECT_EQ (first, second);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first.get());

        // A component with no colour or look-and-feel of its own draws with the scheme.
        juce::TextButton button;
        // The button has no colour or look-and-feel of its own, so these values come through the
        // default: the scheme's TextButton::button and highlight entries.
        EXPECT_EQ (hex (button.findColour (juce::TextButton::buttonColourId).getARGB()), hex (0x66ceaf5a));
        EXPECT_EQ (hex (button.findColour (ZernoLookAndFeel::highlightColourId).getARGB()), hex (0xffc9ac5c));

        // Releasing one holder leaves the instance alive and still the default.
        first.reset();
        EXPECT_FALSE (watched.expired()) << "the second holder keeps it";
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());
        firstHighlight = second->findColour (ZernoLookAndFeel::highlightColourId).getARGB();
    }

    // Once both holders are gone the instance is destroyed and the default is no longer a
    // ZernoLookAndFeel.
    EXPECT_TRUE (watched.expired());
    EXPECT_EQ (dynamic_cast<ZernoLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // A later call builds a new instance, installs it as the default again and gives the same
    // colours.
    auto fresh = ZernoLookAndFeel::getSharedInstance();
    EXPECT_EQ (fresh->findColour (ZernoLookAndFeel::highlightColourId).getARGB(), firstHighlight);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), fresh.get());
}
} // namespace
