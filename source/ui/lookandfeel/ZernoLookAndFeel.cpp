/*
 * Builds the editor's look-and-feel in three steps: a table of the system's own colour ids, then
 * framework colour ids derived from those, then the embedded typeface as the default sans-serif.
 * setOwnColours must run before setFrameworkColours, which reads its colours back with findColour.
 * getSharedInstance goes through a static holder that keeps only a weak reference to a wrapper.
 * The wrapper installs its member as the framework default when built and removes it when
 * destroyed. Callers get a pointer to the member that shares ownership of the wrapper.
 */
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include "BinaryData.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
/** Owns the shared instance and makes it the framework's default for its lifetime,
    so that alert windows, popup menus and tooltips the framework opens by itself
    draw with it too. */
class DefaultLookAndFeel
{
public:
    // The member is constructed before this body runs, so the framework default is set to a fully
    // built object and stays set exactly as long as a shared instance exists.
    DefaultLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    // Clearing the default keeps the framework from pointing at the member that is about to be
    // destroyed.
    ~DefaultLookAndFeel()
    {
        // At module unload the framework may already be gone.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // The instance handed out; it lives exactly as long as this wrapper.
    ZernoLookAndFeel lookAndFeel;
};

/** Hands out the shared instance: the holder keeps only a weak reference, so the
    instance goes with the last user and the next request builds a fresh one. */
class SharedLookAndFeelHolder
{
public:
    // Returns an aliasing shared_ptr: it points at the look-and-feel but owns the whole wrapper.
    // Example: two callers receive the same object; when both release it, the wrapper dies, the
    // default is cleared, and a third call builds a new one.
    std::shared_ptr<ZernoLookAndFeel> get()
    {
        // Holding the lock across the check and the creation keeps two concurrent first calls from
        // each building an instance.
        const juce::SpinLock::ScopedLockType lock (spinLock);

        // lock() never revives an instance whose last reference is going right now.
        if (auto existing = instance.lock())
            return { existing, &existing->lookAndFeel };

        // Only a weak_ptr is stored below, so the holder never keeps the instance alive by itself.
        auto created = std::make_shared<DefaultLookAndFeel>();
        instance = created;
        return { created, &created->lookAndFeel };
    }

private:
    // Guards instance across calls to get.
    juce::SpinLock spinLock;
    // Expires when the last shared_ptr from get is released; lock() then yields null.
    std::weak_ptr<DefaultLookAndFeel> instance;
};

// Turns a packed 0xAARRGGBB value into a colour, with alpha in the top byte.
juce::Colour argb (juce::uint32 value)
{
    return juce::Colour (value);
}
} // namespace

// setFrameworkColours derives its values from the own colours through findColour, so they must be
// set first.
ZernoLookAndFeel::ZernoLookAndFeel()
{
    setOwnColours();
    setFrameworkColours();

    // Kept in buttonTypeface for getButtonTypeface and also made the default sans-serif, so text
    // drawn with the default font uses it.
    buttonTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoMedium_ttf,
                                                              static_cast<size_t> (BinaryData::RobotoMedium_ttfSize));
    setDefaultSansSerifTypeface (buttonTypeface);
}

ZernoLookAndFeel::~ZernoLookAndFeel() = default;

// The holder is a function-local static, built on the first call; every call then goes through its
// lock.
std::shared_ptr<ZernoLookAndFeel> ZernoLookAndFeel::getSharedInstance()
{
    static SharedLookAndFeelHolder holder;
    return holder.get();
}

void ZernoLookAndFeel::setOwnColours()
{
    // Each entry is an own colour id with its packed ARGB value. timeSelectionColourId is not in
    // the table; it is copied from the selection colour below.
    const std::pair<int, juce::uint32> ownColours[] = {
        { windowBackgroundColourId,    0xff101319 },
        { panelBackgroundColourId,     0xff151a1f },
        { controlBackgroundColourId,   0xff151a1f },
        { textColourId,                0xffb9c5c6 },
        { accentColourId,              0xffceaf5a },
        { textOnAccentColourId,        0xff000000 },
        { fieldBackgroundColourId,     0xff1e1c15 },
        { fieldTextColourId,           0xffb9c5c6 },
        { toolbarTextColourId,         0xdee7e7ff },
        { focusOutlineColourId,        0xe7cfb65b },
        { toolbarButtonBaseColourId,   0xff000000 },
        { highlightColourId,           0xffc9ac5c },
        { toolbarBackgroundColourId,   0xff151a1f },
        { menuTextColourId,            0xffc9ac5c },
        { tooltipBackgroundColourId,   0x9e141414 },
        { tooltipTextColourId,         0xfff4f4f4 },
        { darkGreyColourId,            0xff181818 },
        { selectionColourId,           0xffebc661 },
        { playheadColourId,            0xffc0a922 },
        { loopLabelBackgroundColourId, 0x00ff0000 },
        { loopLabelTextColourId,       0xff74acff },
        { rulerBackgroundColourId,     0xff263238 },
        { rulerTextColourId,           0xffd3d3d3 },
        { popupOutlineColourId,        0xff7f88ff },
        { blueColourId,                0xff5c9df4 },
        { barLineColourId,             0xccffffff },
        { loopMarkerColourId,          0xffffd700 },
        { outsideLoopShadeColourId,    0x66484848 },
    };

    for (const auto& [id, value] : ownColours)
        setColour (id, argb (value));

    // Read back after the loop, so the time selection matches the selection colour just set.
    setColour (timeSelectionColourId, findColour (selectionColourId));
}

// Maps framework colour ids onto the scheme. Each value is one of the own colours read back, a
// fixed colour, or one of those darkened, brightened or given a new alpha.
void ZernoLookAndFeel::setFrameworkColours()
{
    // Read once into locals for the table below; each lookup returns what setOwnColours stored.
    const auto windowBackground = findColour (windowBackgroundColourId);
    const auto panelBackground = findColour (panelBackgroundColourId);
    const auto controlBackground = findColour (controlBackgroundColourId);
    const auto text = findColour (textColourId);
    const auto accent = findColour (accentColourId);
    const auto textOnAccent = findColour (textOnAccentColourId);
    const auto fieldBackground = findColour (fieldBackgroundColourId);
    const auto fieldText = findColour (fieldTextColourId);
    const auto focusOutline = findColour (focusOutlineColourId);
    const auto highlight = findColour (highlightColourId);
    const auto toolbarBackground = findColour (toolbarBackgroundColourId);
    const auto menuText = findColour (menuTextColourId);
    const auto tooltipBackground = findColour (tooltipBackgroundColourId);
    const auto tooltipText = findColour (tooltipTextColourId);
    const auto popupOutline = findColour (popupOutlineColourId);
    // Used for outlines and the side panel shadow so that they draw nothing.
    const auto transparent = juce::Colours::transparentBlack;

    // Example of a derived entry: accent.withAlpha (0.75f) keeps the accent's RGB and sets alpha
    // to 0.75, about 191 of 255, for selection highlights.
    const std::pair<int, juce::Colour> frameworkColours[] = {
        { juce::ResizableWindow::backgroundColourId, windowBackground },
        { juce::DocumentWindow::textColourId, juce::Colours::white },
        { juce::Label::textColourId, text },
        { juce::Label::textWhenEditingColourId, text },
        { juce::HyperlinkButton::textColourId, accent },
        { juce::TextEditor::backgroundColourId, fieldBackground },
        { juce::TextEditor::textColourId, fieldText },
        { juce::TextEditor::outlineColourId, transparent },
        { juce::TextEditor::focusedOutlineColourId, focusOutline },
        { juce::TextEditor::highlightColourId, accent.withAlpha (0.75f) },
        { juce::TextEditor::highlightedTextColourId, textOnAccent },
        { juce::CaretComponent::caretColourId, accent },
        { juce::TextButton::buttonColourId, accent.withAlpha (0.4f) },
        { juce::TextButton::buttonOnColourId, accent },
        { juce::TextButton::textColourOnId, text },
        { juce::TextButton::textColourOffId, text },
        { juce::ToggleButton::textColourId, text },
        { juce::ToggleButton::tickColourId, accent },
        { juce::ToggleButton::tickDisabledColourId, juce::Colour::greyLevel (0.5f) },
        { juce::ComboBox::backgroundColourId, fieldBackground },
        { juce::ComboBox::textColourId, highlight },
        { juce::ComboBox::outlineColourId, transparent },
        { juce::ComboBox::focusedOutlineColourId, focusOutline },
        { juce::ComboBox::buttonColourId, accent },
        { juce::ComboBox::arrowColourId, text },
        { juce::Slider::backgroundColourId, panelBackground.darker (0.4f) },
        { juce::Slider::thumbColourId, accent.brighter (0.2f) },
        { juce::Slider::trackColourId, accent.darker (0.5f) },
        { juce::Slider::rotarySliderFillColourId, accent },
        { juce::Slider::rotarySliderOutlineColourId, accent.darker (0.5f) },
        { juce::Slider::textBoxTextColourId, fieldText },
        { juce::Slider::textBoxBackgroundColourId, fieldBackground },
        { juce::Slider::textBoxHighlightColourId, accent.withAlpha (0.75f) },
        { juce::Slider::textBoxOutlineColourId, transparent },
        { juce::PopupMenu::backgroundColourId, toolbarBackground },
        { juce::PopupMenu::textColourId, menuText },
        { juce::PopupMenu::headerTextColourId, textOnAccent.withAlpha (0.75f) },
        { juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha (0.75f) },
        { juce::PopupMenu::highlightedTextColourId, textOnAccent },
        { juce::GroupComponent::outlineColourId, focusOutline },
        { juce::GroupComponent::textColourId, focusOutline },
        { juce::TooltipWindow::backgroundColourId, tooltipBackground },
        { juce::TooltipWindow::textColourId, tooltipText },
        { juce::TooltipWindow::outlineColourId, popupOutline },
        { juce::BubbleComponent::backgroundColourId, tooltipBackground },
        { juce::BubbleComponent::outlineColourId, popupOutline },
        { juce::PropertyComponent::backgroundColourId, panelBackground },
        { juce::PropertyComponent::labelTextColourId, fieldText },
        { juce::TextPropertyComponent::backgroundColourId, panelBackground },
        { juce::TextPropertyComponent::textColourId, fieldText },
        { juce::TextPropertyComponent::outlineColourId, transparent },
        { juce::BooleanPropertyComponent::backgroundColourId, panelBackground },
        { juce::BooleanPropertyComponent::outlineColourId, transparent },
        { juce::TreeView::backgroundColourId, fieldBackground },
        { juce::TreeView::linesColourId, textOnAccent },
        { juce::TreeView::dragAndDropIndicatorColourId, accent },
        { juce::TreeView::selectedItemBackgroundColourId, accent.withAlpha (0.3f) },
        { juce::TreeView::oddItemsColourId, fieldBackground },
        { juce::TreeView::evenItemsColourId, fieldBackground },
        { juce::ListBox::backgroundColourId, fieldBackground },
        { juce::ListBox::textColourId, fieldText },
        { juce::ListBox::outlineColourId, transparent },
        { juce::ScrollBar::backgroundColourId, panelBackground.darker (0.4f) },
        { juce::ScrollBar::thumbColourId, accent },
        { juce::ScrollBar::trackColourId, accent.darker (0.5f) },
        { juce::TabbedComponent::backgroundColourId, panelBackground },
        { juce::TabbedComponent::outlineColourId, transparent },
        { juce::DirectoryContentsDisplayComponent::textColourId, fieldText },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, accent.withAlpha (0.75f) },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, textOnAccent },
        { juce::ProgressBar::backgroundColourId, panelBackground },
        { juce::ProgressBar::foregroundColourId, accent },
        { juce::KeyMappingEditorComponent::backgroundColourId, fieldBackground },
        { juce::KeyMappingEditorComponent::textColourId, fieldText },
        { juce::AlertWindow::backgroundColourId, panelBackground },
        { juce::AlertWindow::textColourId, fieldText },
        { juce::AlertWindow::outlineColourId, popupOutline },
        { juce::SidePanel::backgroundColour, controlBackground },
        { juce::SidePanel::titleTextColour, text },
        { juce::SidePanel::shadowBaseColour, transparent },
        { juce::SidePanel::dismissButtonNormalColour, text.darker (0.2f) },
        { juce::SidePanel::dismissButtonOverColour, text.darker (0.6f) },
        { juce::LassoComponent<int>::lassoFillColourId, accent.withAlpha (0.3f) },
        { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, argb (0xffd097f7) },
        { juce::MidiKeyboardComponent::keyDownOverlayColourId, argb (0xffbd73ef) },
    };

    // Each id appears once in the table, so the order of entries does not change the result.
    for (const auto& [id, colour] : frameworkColours)
        setColour (id, colour);

    // The file browser's boxes are text editors: they follow the text editor colours.
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, findColour (juce::TextEditor::backgroundColourId));
    // These boxes read the text editor colours after the loop, so they pick up the values just set
    // rather than the base look-and-feel's.
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, findColour (juce::TextEditor::backgroundColourId));
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, findColour (juce::TextEditor::textColourId));
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, findColour (juce::TextEditor::textColourId));
    // The path box arrow takes the accent directly instead of a text editor colour.
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, accent);
}
