#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor window's own command ids, beside the framework's standard edit commands
    (juce::StandardApplicationCommandIDs: del, cut, copy, paste, selectAll, undo, redo).
    Keys, menus and toolbar buttons all invoke commands by these ids; stored key mappings
    refer to them, so their values never change.
*/
namespace CommandIDs
{
enum : juce::CommandID
{
    showAboutCommand               = 0x200001,
    showSettingsCommand            = 0x200003,
    showDocumentationCommand       = 0x200007,
    gotoWebsiteCommand             = 0x200009,
    followDawSelectionCommand      = 0x20000a,
    toggleLoopCommand              = 0x300050,
    zoomInCommand                  = 0x300071,
    zoomOutCommand                 = 0x300072,
    scrollLeftCommand              = 0x300074,
    scrollRightCommand             = 0x300075,
    analyzeCommand                 = 0x302000,
    quantizeNotesCommand           = 0x302200,
    quantizeNoteStartsCommand      = 0x302201,
    quantizeNoteDurationsCommand   = 0x302202,
    joinNotesCommand               = 0x302205,
    splitNoteCommand               = 0x302206,
    removeOverlapMonophonicCommand = 0x302207,
    toggleVelocityEditingCommand   = 0x302208,
    removeOverlapPerRowCommand     = 0x302211,
    addNoteCommand                 = 0x302212
};
} // namespace CommandIDs
