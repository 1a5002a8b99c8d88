/*
 * Assembles the settings window: a tabbed component holding the General page, wrapped in an
 * Ok/Cancel panel, inside a dialog window that watches the parent component. Ok runs applySettings
 * on each settings page among the tab component's children and then saves the file; Cancel returns
 * without writing. The window is started modal with deletion on dismissal, so once showSettings
 * returns it owns the panel, the tabs and the page.
 */
#include "ui/settings/ZernoSettingsDialog.h"

#include "plugin/settings/AppSettings.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/settings/DialogPanelWithOkClose.h"
#include "ui/settings/GeneralSettingsComponent.h"

namespace
{
/** The dialog window: owns its panel, and cancels itself, writing nothing, when the
    component it belongs to goes away (the settings go with it). */
class SettingsWindow : public juce::DialogWindow,
                       private juce::ComponentListener
{
public:
    // The two flags turn off the window's own Escape handling, which the panel does instead, and
    // put the window on the desktop.
    SettingsWindow (juce::Component* parentToWatch, juce::Colour background)
        : juce::DialogWindow (ZernoSettingsDialog::windowTitle, background, false, true),
          parent (parentToWatch)
    {
        if (parent != nullptr)
            parent->addComponentListener (this);
    }

    ~SettingsWindow() override
    {
        if (parent != nullptr)
            parent->removeComponentListener (this);
    }

    void closeButtonPressed() override
    {
        exitModalState (0);
    }

private:
    // When the parent is destroyed, the window exits with 0 directly, without going through the
    // panel, so no page writes to the settings. Hiding it at once keeps it off screen until the
    // modal manager deletes it.
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);
        parent = nullptr;
        exitModalState (0);
        setVisible (false);
    }

    juce::Component::SafePointer<juce::Component> parent;
};
} // namespace

juce::DialogWindow* ZernoSettingsDialog::showSettings (juce::Component* parent, bool showCaptureSettings,
                                                       ZernoLookAndFeel& colours)
{
    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setTabBarDepth (30);
    tabs->setSize (500, 600);

    // The tab takes ownership of the page (true).
    auto* page = new GeneralSettingsComponent (settings, showCaptureSettings, colours, parent);
    page->setSize (400, 400);
    tabs->addTab ("General", juce::Colour (0x00000000), page, true);

    const auto panelBackground = tabs->findColour (ZernoLookAndFeel::panelBackgroundColourId);
    // A raw pointer is kept because the unique_ptr moves into the panel. The panel owns the tabs
    // as long as it owns this lambda, so the pointer stays valid.
    auto* tabsComponent = tabs.get();
    auto panel = std::make_unique<DialogPanelWithOkClose> (std::move (tabs), 0, panelBackground);

    panel->onResult = [appSettings = &settings, tabsComponent] (bool ok)
    {
        if (! ok)
            return true;

        // The shown tab's page is the tabbed component's child.
        for (auto* child : tabsComponent->getChildren())
            if (auto* settingsPage = dynamic_cast<ZernoSettingsPage*> (child))
                settingsPage->applySettings();

        appSettings->save();
        return true;
    };

    // The parent's look-and-feel background is preferred; without a parent the shared colours
    // supply it.
    const auto background = parent != nullptr ? parent->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                                              : colours.findColour (juce::ResizableWindow::backgroundColourId);
    auto* window = new SettingsWindow (parent, background);
    window->setUsingNativeTitleBar (false);
    window->setContentOwned (panel.release(), true);
    window->setResizable (true, false);
    window->setResizeLimits (300, 300, 800, 1000);
    // With a null parent this centres the window on the screen.
    window->centreAroundComponent (parent, 500, 600);
    window->setVisible (true);
    // Returns at once. The last true makes the modal manager delete the window, and with it the
    // panel, tabs and page, once it is dismissed.
    window->enterModalState (true, nullptr, true);
    return window;
}
