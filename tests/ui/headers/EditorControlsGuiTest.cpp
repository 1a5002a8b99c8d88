/*
 * Puts buttons, text fields, a combo box, the note editor header, an info button and the mix
 * controls button on a real desktop window, then checks what they paint and what they open. The
 * ControlsWindow fixture opens an opaque black window and pumps messages so that its children can
 * take the keyboard focus. The focus tests move the focus with focus() and read single pixels from
 * snapshotOf(). Popups, call-out boxes and alerts are not children of the window, so they are
 * found by walking the desktop's components or the modal component manager. Each test closes what
 * it opened and pumps messages again before the fixture takes the window off the desktop.
 */
#include "noteeditor/export/MidiFileExporter.h"
#include "noteeditor/mixcontrols/PitchTrackMixControls.h"
#include "plugin/settings/AppSettings.h"
#include "support/MessageLoop.h"
#include "support/analysis/PitchModelFixture.h"
#include "ui/headers/NoteEditorHeader.h"
#include "ui/headers/PitchTrackMixControlsButton.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/widgets/InfoButton.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// near() reads only red, green and blue, so the alpha byte of this colour never changes a
// comparison, with or without withAlpha.
const juce::Colour focusRing (0xe7cfb65b);

// True when each of red, green and blue differs by at most tolerance, and alpha is ignored. For
// example, a red of 100 against 130 passes with tolerance 40 but fails with the default of 3.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Returns the first top-level desktop component, in desktop index order, that the predicate
// accepts, or null. A predicate may keep a result through its captures, and findMixControls relies
// on that.
juce::Component* findOnDesktop (const std::function<bool (juce::Component*)>& predicate)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (predicate (desktop.getComponent (i)))
            return desktop.getComponent (i);

    return nullptr;
}

// Depth-first search that checks c itself first and then each child's subtree in child order, so
// the first match found wins.
PitchTrackMixControls* findMixControlsIn (juce::Component& c)
{
    if (auto* found = dynamic_cast<PitchTrackMixControls*> (&c))
        return found;

    for (auto* child : c.getChildren())
        if (auto* found = findMixControlsIn (*child))
            return found;

    return nullptr;
}

/** The mix controls inside a popup window on the desktop, or null. */
PitchTrackMixControls* findMixControls()
{
    PitchTrackMixControls* controls = nullptr;
    // The predicate stores the search result and accepts a window only when that result is
    // non-null, so controls keeps the match from the accepted window, or null after the last
    // window fails.
    findOnDesktop ([&controls] (juce::Component* c) { return (controls = findMixControlsIn (*c)) != nullptr; });
    return controls;
}

/** A window on the screen holding the controls, so that they can take the keyboard focus. */
class ControlsWindow : public ::testing::Test
{
protected:
    // Gives the window a real peer with a title bar and pumps messages for 100 ms, so that the
    // peer exists before any test asks a child for the keyboard focus.
    ControlsWindow()
    {
        window.setBounds (50, 50, 400, 300);
        window.setOpaque (true);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        support::pumpMessagesFor (100);
    }

    // Detaches any children still attached, then removes the peer, so no window from this fixture
    // stays on the desktop for the next test.
    ~ControlsWindow() override
    {
        window.removeAllChildren();
        window.removeFromDesktop();
    }

    // Asks for the focus, then pumps messages until the component itself has it. hasKeyboardFocus
    // (false) does not count a focused child. Returns false when the wait gives up, and the tests
    // turn that into a fatal assertion.
    bool focus (juce::Component& component)
    {
        component.grabKeyboardFocus();
        return support::pumpMessagesUntil ([&] { return component.hasKeyboardFocus (false); });
    }

    /** What the component shows on its window, with the window's background under it. */
    static juce::Image snapshotOf (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true);
    }

    // Fills with solid black, so any snapshot pixel that differs from black was painted by the
    // component under test; the opaque flag set in the constructor matches this full fill.
    struct Window : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    // Holds a reference to the shared look and feel for the fixture's whole life.
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    Window window;
};

TEST_F (ControlsWindow, DialogButtonsShowAFocusRingOnlyWhileFocused)
{
    // ok is marked as a dialog button by its name and alertButton by the hasFocusProperty. plain
    // has neither marking, so it shows what an unmarked button paints.
    juce::TextButton ok ("Ok"), plain ("Plain"), alertButton ("Yes");
    ok.setName (ZernoLookAndFeel::dialogButtonName);
    alertButton.getProperties().set (ZernoLookAndFeel::hasFocusProperty, true);

    int y = 10;
    // Stacks the buttons 40 px apart, each 100 by 30: ok at y 10, plain at y 50 and alertButton at
    // y 90.
    for (auto* button : { &ok, &plain, &alertButton })
    {
        button->setBounds (10, y, 100, 30);
        button->setWantsKeyboardFocus (true);
        window.addAndMakeVisible (button);
        y += 40;
    }

    // Samples the top edge at mid-width (x 50 of 100), the place where the test expects a ring.
    const auto ringAt = [] (juce::Button& button) { return snapshotOf (button).getPixelAt (50, 0); };

    ASSERT_TRUE (focus (ok));
    // When this check fails, the streamed text shows the pixel's actual colour.
    EXPECT_TRUE (near (ringAt (ok), focusRing.withAlpha (1.0f), 40)) << ringAt (ok).toDisplayString (true).toStdString();
    EXPECT_FALSE (near (ringAt (plain), focusRing.withAlpha (1.0f), 40));

    ASSERT_TRUE (focus (plain));
    EXPECT_FALSE (near (ringAt (ok), focusRing.withAlpha (1.0f), 40)) << "not while another has the focus";
    EXPECT_FALSE (near (ringAt (plain), focusRing.withAlpha (1.0f), 40)) << "plain buttons never ring";

    ASSERT_TRUE (focus (alertButton));
    EXPECT_TRUE (near (ringAt (alertButton), focusRing.withAlpha (1.0f), 40));
}

TEST_F (ControlsWindow, FocusedFieldsShowAGoldOutlineOrUnderline)
{
    juce::TextEditor low, tall;
    juce::ComboBox box;
    box.addItem ("1/8", 1);
    // low is 24 px tall and tall is 30 px. The checks below expect an outline on the first and an
    // underline on the second, so the height decides the style.
    low.setBounds (10, 10, 150, 24);
    tall.setBounds (10, 50, 150, 30);
    box.setBounds (10, 100, 150, 24);
    box.setWantsKeyboardFocus (true);

    for (auto* c : std::initializer_list<juce::Component*> { &low, &tall, &box })
        window.addAndMakeVisible (c);

    ASSERT_TRUE (focus (low));
    auto image = snapshotOf (low);
    // Point (0, 12) is the left edge at half height and (75, 0) is the top edge at half width of
    // the 150 by 24 field.
    EXPECT_TRUE (near (image.getPixelAt (0, 12), focusRing, 40)) << "a 1 px outline round a low field";
    EXPECT_TRUE (near (image.getPixelAt (75, 0), focusRing, 40));

    ASSERT_TRUE (focus (tall));
    image = snapshotOf (tall);
    // Rows 29 and 28 are the last two rows of the 30 px field, which together make up the 2 px
    // underline.
    EXPECT_TRUE (near (image.getPixelAt (75, 29), focusRing, 40)) << "a 2 px underline";
    EXPECT_TRUE (near (image.getPixelAt (75, 28), focusRing, 40));
    EXPECT_FALSE (near (image.getPixelAt (0, 15), focusRing, 40)) << "no outline round a tall field";

    ASSERT_TRUE (focus (box));
    image = snapshotOf (box);
    // This check uses a tolerance of 60, wider than the 40 used for the fields.
    EXPECT_TRUE (near (image.getPixelAt (75, 0), focusRing, 60)) << "the combo box's thin outline";
}

// Reports failure on every export without writing anything, so the test can check both the warning
// and that the target file keeps its earlier text.
struct FailingExporter : public MidiFileExporter
{
    bool exportMidiFile (const juce::File&) override { return false; }
    juce::File getDefaultMidiFile() override { return {}; }
};

// Returns the first modal component that is an AlertWindow, in the manager's order, or null.
juce::AlertWindow* findAlert()
{
    auto* manager = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i)))
            return alert;

    return nullptr;
}

TEST_F (ControlsWindow, AFailedSaveShowsAWarningThatGoesWithTheHeader)
{
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    FailingExporter exporter;
    AppSettings settings;
    auto header = std::make_unique<NoteEditorHeader> (exporter, model, settings, std::make_unique<juce::Component>());
    header->setBounds (0, 0, 120, 280);
    window.addAndMakeVisible (*header);

    juce::TemporaryFile target (".mid");
    // Gives the target known text, so the last check proves that the failed save left the file
    // untouched.
    ASSERT_TRUE (target.getFile().replaceWithText ("earlier"));
    header->saveToChosenFile (target.getFile());

    // The alert may appear only after messages are processed, so the test pumps until it is modal.
    ASSERT_TRUE (support::pumpMessagesUntil ([] { return findAlert() != nullptr; }));
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), "Midi Save Failed");
    EXPECT_EQ (alert->getDescription(), "Midi Save Failed. Failed to write the midi file.");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_TRUE (header->getWarning().isShowing());
    EXPECT_EQ (target.getFile().loadFileAsString(), "earlier");

    // Destroying the header must also close its warning. The 50 ms of messages lets the dismissal
    // finish before the check.
    header.reset();
    support::pumpMessagesFor (50);
    EXPECT_EQ (findAlert(), nullptr) << "closing the view dismisses it";
}

TEST_F (ControlsWindow, InfoButtonOpensItsCallOutAndTheMixButtonItsPopup)
{
    InfoButton info ("Pan : Ctrl + Shift + drag");
    info.setBounds (10, 10, 16, 16);
    window.addAndMakeVisible (info);
    info.triggerClick();

    juce::Component* callOut = nullptr;
    // The call-out box opens as a top-level desktop component, not as a child of the window, so it
    // is looked for on the desktop.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] {
        return (callOut = findOnDesktop ([] (juce::Component* c) { return dynamic_cast<juce::CallOutBox*> (c) != nullptr; })) != nullptr;
    }));
    auto* content = callOut->getChildComponent (0);
    ASSERT_NE (dynamic_cast<InfoButton::InfoWindow*> (content), nullptr);
    // The content's width must equal what getIdealBounds gives for the same info text.
    EXPECT_EQ (content->getBounds().getWidth(), InfoButton::InfoWindow::getIdealBounds (info.getInfoText()).getWidth());
    // Leaves modal state, dismisses the box and pumps messages, so the box is gone before the mix
    // button is tested.
    callOut->exitModalState (0);
    dynamic_cast<juce::CallOutBox*> (callOut)->dismiss();
    support::pumpMessagesFor (50);

    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    model.addGroup ("Keys", "Keys", 0xff30f080);
    PitchTrackMixControlsButton mix (model);
    mix.trackNameProvider = [] { return juce::String ("Keys"); };
    mix.setBounds (10, 200, 24, 20);
    window.addAndMakeVisible (mix);
    mix.triggerClick();

    // The popup holds the controls somewhere inside its window.
    PitchTrackMixControls* controls = nullptr;
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return (controls = findMixControls()) != nullptr; }));

    // Screen coordinates let the test compare the popup's window with the button's window.
    EXPECT_LT (controls->getScreenY(), mix.getScreenY()) << "the popup opens upwards";
    // A synchronous notification writes the model before the next line reads group 0's MidiVol.
    controls->getMidiVolume().setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (model.getGroupFloat (0, IDs::MidiVol), 0.25f);

    // Closes the open menu and pumps messages, so nothing that refers to the stack-held model and
    // button lives past the test.
    juce::PopupMenu::dismissAllActiveMenus();
    support::pumpMessagesFor (100);
}

TEST_F (ControlsWindow, TheMixPopupClosesWithItsButton)
{
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    model.addGroup ("Keys", "Keys", 0xff30f080);
    auto mix = std::make_unique<PitchTrackMixControlsButton> (model);
    mix->trackNameProvider = [] { return juce::String ("Keys"); };
    mix->setBounds (10, 200, 24, 20);
    window.addAndMakeVisible (*mix);
    mix->triggerClick();

    // A SafePointer becomes null when the controls are deleted, so the wait below can see the
    // deletion without touching freed memory.
    juce::Component::SafePointer<PitchTrackMixControls> controls;
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return (controls = findMixControls()) != nullptr; }));

    // The controls act on the model the button was given: they must not outlive it.
    mix.reset();
    // Checked at once, without pumping: the modal state must end during the button's destruction.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the popup closes with its button";
    // The controls may be deleted later than that, so the test waits for the pointer to turn null.
    EXPECT_TRUE (support::pumpMessagesUntil ([&controls] { return controls == nullptr; })) << "the controls are deleted";

    juce::PopupMenu::dismissAllActiveMenus();
    support::pumpMessagesFor (50);
}
} // namespace
