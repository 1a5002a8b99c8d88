/*
 * Builds the plugin's editor window around one of two views: the ARA view when the host's editor
 * view belongs to a ZernoDocumentController, else a non-ARA view backed by a global state that the
 * processor creates once and keeps. The editor registers with its global state, lets the view
 * restore its UI state and sizes itself from sizes stored in the UI-state tree. On destruction it
 * stores its width, height and the view's state before unregistering. Ctrl+Z and Ctrl+Shift+Z
 * reach the view's command manager even when no child has the focus.
 */
#include "ui/editor/ZernoEditor.h"

#include "platform/ara/ARADocumentControllerSpecialisation.h"
#include "plugin/ara/ZernoDocumentController.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoAraEditorView.h"
#include "ui/editor/ZernoNonAraEditorView.h"

#include <cmath>
#include <cstdlib>

namespace
{
ZernoDocumentController* findDocumentController (const ara::ARAEditorView* editorView)
{
    // No ARA editor view gives null, which selects the non-ARA branch.
    return editorView != nullptr
               ? ara::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<ZernoDocumentController> (editorView->getDocumentController())
               : nullptr;
}
} // namespace

ZernoEditor::ZernoEditor (ZernoPluginProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      ara::AudioProcessorEditorARAExtension (&owner),
      pluginProcessor (owner),
      lookAndFeelHolder (ZernoLookAndFeel::getSharedInstance()),
      uiState (owner.getUiState())
{
    if (auto* controller = findDocumentController (getARAEditorView()))
    {
        globalState = controller;
        view = std::make_unique<ZernoAraEditorView> (uiState, *controller, *getARAEditorView(), pluginProcessor);
    }
    else
    {
        // The state is created once per processor, so later editors of the same processor share
        // it.
        if (pluginProcessor.getNonAraGlobalState() == nullptr)
            pluginProcessor.setNonAraGlobalState (NonAraGlobalState::create());

        nonAraGlobalState = pluginProcessor.getNonAraGlobalState();
        globalState = nonAraGlobalState;
        view = std::make_unique<ZernoNonAraEditorView> (uiState, *nonAraGlobalState, pluginProcessor);
    }

    globalState->addEditor (this);
    // Restoring comes after registering, so the global state already lists this editor when the
    // view looks up other editors' tracks.
    view->restoreUiState();

    addAndMakeVisible (tooltipWindow);
    addAndMakeVisible (*view);
    setWantsKeyboardFocus (true);

    const auto wrapper = pluginProcessor.wrapperType;
    // All wrappers make the window resizable, but only Audio Unit wrappers get the bottom-right
    // corner resizer.
    setResizable (true, wrapper == juce::AudioProcessor::wrapperType_AudioUnit
                            || wrapper == juce::AudioProcessor::wrapperType_AudioUnitv3);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (readStoredSize (uiState.getProperty (editorWidthKey), defaultWidth, minWidth, maxWidth),
             readStoredSize (uiState.getProperty (editorHeightKey), defaultHeight, minHeight, maxHeight));
}

ZernoEditor::~ZernoEditor()
{
    storeUiState();
    globalState->removeEditor (this);
    pluginProcessor.clearOpenEditor (this);
}

void ZernoEditor::storeUiState()
{
    // With an invalid tree nothing is stored, not even the size.
    if (! uiState.isValid())
        return;

    uiState.setProperty (editorWidthKey, getWidth(), nullptr);
    uiState.setProperty (editorHeightKey, getHeight(), nullptr);

    if (view != nullptr)
        view->storeUiState();
}

juce::String ZernoEditor::getEditingTrack() const
{
    return view != nullptr ? view->getEditingTrack() : juce::String();
}

void ZernoEditor::renameEditingTrack (const juce::String& oldTrackName, const juce::String& newTrackName)
{
    if (view != nullptr)
        view->renameEditingTrack (oldTrackName, newTrackName);
}

bool ZernoEditor::isAraMode() const noexcept
{
    // ARA mode is decided only by whether a non-ARA global state was taken.
    return nonAraGlobalState == nullptr;
}

void ZernoEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));

    if (! isAraMode())
    {
        g.setColour (juce::Colours::white);
        g.setFont (15.0f);
        g.drawFittedText ("ARA host isn't detected. This plugin only supports ARA mode", getLocalBounds(),
                          juce::Justification::centred, 1);
    }
}

bool ZernoEditor::keyPressed (const juce::KeyPress& key)
{
    // Lower-casing the key code lets shift change the command without changing the matched letter.
    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    const auto mods = key.getModifiers();

    // Also when the window itself, not a child, has the focus; alt is not looked at.
    if (view == nullptr || ! mods.isCtrlDown() || code != 'z')
        return false;

    // Shift picks redo, otherwise undo; the command runs asynchronously.
    view->getCommandManager().invoke ({ mods.isShiftDown() ? (juce::CommandID) juce::StandardApplicationCommandIDs::redo
                                                           : (juce::CommandID) juce::StandardApplicationCommandIDs::undo },
                                      true);
    return true;
}

void ZernoEditor::resized()
{
    if (view != nullptr)
        view->setBounds (getLocalBounds());
}

// Accepts numbers or numeric text and clamps them to the limits; anything else gives the default.
// For example " 900 " gives 900, "900px" gives the default and 5000 gives maxValue.
int ZernoEditor::readStoredSize (const juce::var& stored, int defaultValue, int minValue, int maxValue)
{
    double value = 0.0;

    if (stored.isInt() || stored.isInt64() || stored.isDouble())
    {
        value = static_cast<double> (stored);
    }
    else if (stored.isString())
    {
        // Values read back from a saved project are text.
        const auto text = stored.toString().trim();
        const auto* start = text.toRawUTF8();
        char* end = nullptr;
        value = std::strtod (start, &end);

        // The whole trimmed text must be a number; trailing characters or empty text give the
        // default.
        if (end == start || *end != '\0')
            return defaultValue;
    }
    else
    {
        return defaultValue;
    }

    // NaN and infinities give the default.
    if (! std::isfinite (value))
        return defaultValue;

    // Clamping as a double before the int cast keeps out-of-range values such as 1e12 from an
    // undefined conversion.
    return juce::jlimit (minValue, maxValue, static_cast<int> (juce::jlimit<double> (minValue, maxValue, value)));
}
