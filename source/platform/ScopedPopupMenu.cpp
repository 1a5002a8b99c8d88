#include "platform/ScopedPopupMenu.h"

#include <utility>

/** The shown menu's window and the answer's callback, shared with the menu's modal
    callback through a weak reference so that a dismissed menu never calls back. */
struct ScopedPopupMenu::OpenMenu
{
    juce::Component::SafePointer<juce::Component> window;
    std::function<void (int)> callback;
};

ScopedPopupMenu::~ScopedPopupMenu()
{
    close();
}

void ScopedPopupMenu::show (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                            std::function<void (int)> callback)
{
    close();

    auto opened = std::make_shared<OpenMenu>();
    opened->callback = std::move (callback);

    auto& modal = *juce::ModalComponentManager::getInstance();
    const auto modalBefore = modal.getNumModalComponents();

    menu.showMenuAsync (options, [weak = std::weak_ptr<OpenMenu> (opened)] (int result)
    {
        if (const auto answered = weak.lock())
        {
            answered->window = nullptr;
            auto toCall = std::exchange (answered->callback, nullptr);

            if (toCall != nullptr)
                toCall (result);
        }
    });

    // The framework keeps its menu window to itself; it opens it modal, on top of the
    // stack, before returning (an empty menu opens nothing).
    if (modal.getNumModalComponents() > modalBefore)
        opened->window = modal.getModalComponent (0);

    openMenu = std::move (opened);
}

void ScopedPopupMenu::close()
{
    if (openMenu == nullptr)
        return;

    const auto closing = std::move (openMenu);
    closing->callback = nullptr;

    // As the menu hides itself when dismissed: the framework deletes the window once it
    // has left its modal state.
    if (auto* window = closing->window.getComponent(); window != nullptr && window->isCurrentlyModal (false))
    {
        window->exitModalState (0);
        window->setVisible (false);
    }
}

bool ScopedPopupMenu::isShowing() const
{
    return getWindow() != nullptr;
}

juce::Component* ScopedPopupMenu::getWindow() const
{
    if (openMenu == nullptr)
        return nullptr;

    auto* window = openMenu->window.getComponent();
    return window != nullptr && window->isCurrentlyModal (false) ? window : nullptr;
}
