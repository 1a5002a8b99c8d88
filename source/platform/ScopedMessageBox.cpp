/*
 * Opens an alert window owned by a shared Box and hands out a handle holding the only strong
 * reference to that Box. The modal callback keeps just a weak reference, so once the handle is
 * closed, reassigned or destroyed, the Box dies and a late answer finds nothing to call. Answering
 * and dismissing both clear the callback before deleting the window, so each box reports at most
 * once.
 */
#include "platform/ScopedMessageBox.h"

/** The open window and the answer's callback, shared with the window's modal
    callback through a weak reference so that a dismissed box never calls back. */
class ScopedMessageBox::Box
{
public:
    Box (std::unique_ptr<juce::AlertWindow> alertWindow, std::function<void (int)> resultCallback)
        : window (std::move (alertWindow)), callback (std::move (resultCallback))
    {
    }

    ~Box() { dismiss(); }

    void answered (int result)
    {
        // The callback is taken out and the window deleted before calling, so isShowing is already
        // false inside the callback and a second answer finds nothing to call.
        auto toCall = std::move (callback);
        callback = nullptr;
        window.reset();

        if (toCall != nullptr)
            toCall (result);
    }

    void dismiss()
    {
        // Cleared before leaving the modal state, so the result 0 that the framework sends can
        // never reach the callback.
        callback = nullptr;

        if (window != nullptr)
        {
            window->exitModalState (0);
            window.reset();
        }
    }

    std::unique_ptr<juce::AlertWindow> window;
    std::function<void (int)> callback;
};

ScopedMessageBox::ScopedMessageBox (std::shared_ptr<Box> openedBox)
    : box (std::move (openedBox))
{
}

ScopedMessageBox::~ScopedMessageBox()
{
    close();
}

ScopedMessageBox& ScopedMessageBox::operator= (ScopedMessageBox&& other) noexcept
{
    if (this != &other)
    {
        // The box this handle held is dismissed before the other handle's box is taken over.
        close();
        box = std::move (other.box);
    }

    return *this;
}

ScopedMessageBox ScopedMessageBox::show (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* associated = options.getAssociatedComponent();
    auto& lookAndFeel = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();

    std::unique_ptr<juce::AlertWindow> window (lookAndFeel.createAlertWindow (options.getTitle(), options.getMessage(),
                                                                              options.getButtonText (0),
                                                                              options.getButtonText (1),
                                                                              options.getButtonText (2),
                                                                              options.getIconType(),
                                                                              options.getNumButtons(), associated));
    auto* rawWindow = window.get();
    auto opened = std::make_shared<Box> (std::move (window), std::move (callback));

    // The box owns its window; the framework only reports the answer.
    rawWindow->enterModalState (true, juce::ModalCallbackFunction::create ([weakBox = std::weak_ptr<Box> (opened)] (int result)
                                                                           {
                                                                               if (auto stillOpen = weakBox.lock())
                                                                                   stillOpen->answered (result);
                                                                           }),
                                false);

    return ScopedMessageBox (std::move (opened));
}

void ScopedMessageBox::close()
{
    // Moving the box out leaves the handle empty, so a second close or the destructor then does
    // nothing.
    if (auto closing = std::move (box))
        closing->dismiss();
}

bool ScopedMessageBox::isShowing() const
{
    // False once the box was answered or dismissed, as both of these delete the window.
    return box != nullptr && box->window != nullptr;
}

juce::Component* ScopedMessageBox::getWindow() const
{
    return box != nullptr ? box->window.get() : nullptr;
}
