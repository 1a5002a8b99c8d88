#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

/** The drop-down of snapping grids: none, straight note values from a half to a
    sixty-fourth, and their triplets. Message thread.
*/
class SnapGridSelector : public juce::Component
{
public:
    /** One selectable grid. */
    struct Choice
    {
        int id = 0;                               ///< drop-down item id from 1; 0 for no choice
        juce::String name;                        ///< shown text, and the key a stored choice is found by
        std::optional<double> lengthInQuarters;   ///< absent for "None"
        bool flag = false;

        /** The stored form: id|name|length|flag, the length 1 when there is none. */
        juce::String toSettingsText() const;
    };

    SnapGridSelector();

    void resized() override;

    /** Selects the choice of that name with a change notification; an unknown name
        changes nothing. */
    void setSelectedChoiceByName (const juce::String& name);

    const std::vector<Choice>& getChoices() const noexcept { return choices; }
    juce::ComboBox& getComboBox() noexcept { return comboBox; }

    /** Reports the chosen grid; set by the owner. */
    std::function<void (const Choice&)> onChange;

private:
    void comboBoxChanged();

    juce::ComboBox comboBox;
    std::vector<Choice> choices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapGridSelector)
};
