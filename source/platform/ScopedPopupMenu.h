#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** An asynchronous popup menu that goes away with its handle.

    The framework notices neither a deleted target component nor a closed window of its
    menu's owner: the menu would stay open, and a later choice would reach whatever its
    callback refers to. A menu shown through this handle is dismissed unanswered when the
    handle is closed or destroyed: it leaves its modal state with result 0, disappears at
    once, and the callback is not called. Message thread only.
*/
class ScopedPopupMenu
{
public:
    /** An empty handle: no menu. */
    ScopedPopupMenu() = default;
    ~ScopedPopupMenu();

    /** Shows the menu and returns at once, dismissing a menu this handle still shows.
        The callback receives the chosen item's id, or 0 when the user dismissed the menu.
    */
    void show (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
               std::function<void (int result)> callback = {});

    /** Dismisses the menu unanswered, if it is still shown. */
    void close();

    /** True while the menu is shown and nothing was chosen. */
    bool isShowing() const;

    /** The menu's window while it is shown (for tests), else null. */
    juce::Component* getWindow() const;

private:
    struct OpenMenu;
    std::shared_ptr<OpenMenu> openMenu;

    JUCE_DECLARE_NON_COPYABLE (ScopedPopupMenu)
};
