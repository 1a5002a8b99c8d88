#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** An asynchronous alert window that goes away with its handle: the stand-in for the
    framework's scoped message box, which this framework version lacks.

    show() opens the box and returns at once; the callback receives the button's result
    when the user answers. Destroying or closing the handle first dismisses the box
    unanswered: it leaves its modal state with result 0, the callback is not called and
    the window is deleted. Message thread only.
*/
class ScopedMessageBox
{
public:
    /** An empty handle: no box. */
    ScopedMessageBox() = default;
    ~ScopedMessageBox();

    ScopedMessageBox (ScopedMessageBox&&) noexcept = default;
    ScopedMessageBox& operator= (ScopedMessageBox&& other) noexcept;

    /** Opens an alert window drawn by the associated component's look-and-feel (the
        default one when there is none). The buttons give the framework's results:
        with one button 0; with two, 1 and 0; with three, 1, 2 and 0.
    */
    static ScopedMessageBox show (const juce::MessageBoxOptions& options,
                                  std::function<void (int result)> callback = {});

    /** Dismisses the box unanswered, if it is still shown. */
    void close();

    /** True while the box is shown and unanswered. */
    bool isShowing() const;

    /** The box's window while it is shown (for tests and positioning), else null. */
    juce::Component* getWindow() const;

private:
    class Box;
    explicit ScopedMessageBox (std::shared_ptr<Box> openedBox);

    std::shared_ptr<Box> box;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageBox)
};
