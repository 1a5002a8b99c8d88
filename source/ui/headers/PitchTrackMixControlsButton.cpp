/*
 * Builds the mix-controls button from the embedded fader icon, tinted with the highlight colour.
 * Each click makes a new popup holding one PitchTrackMixControls for the track named at that
 * moment.
 */
#include "ui/headers/PitchTrackMixControlsButton.h"

#include "BinaryData.h"
#include "noteeditor/mixcontrols/PitchTrackMixControls.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

PitchTrackMixControlsButton::PitchTrackMixControlsButton (PitchModel& model)
    : SvgButton2 ("mixControls", BinaryData::mix_faders_svg, (size_t) BinaryData::mix_faders_svgSize),
      pitchModel (model)
{
    tintIcon (ZernoLookAndFeel::highlightColourId);
    // A click only opens the popup, so the button never latches into an on state.
    setClickingTogglesState (false);
}

void PitchTrackMixControlsButton::clicked()
{
    const auto trackName = trackNameProvider != nullptr ? trackNameProvider() : juce::String();

    juce::PopupMenu menu;
    menu.addCustomItem (-1, std::make_unique<PitchTrackMixControls> (pitchModel, trackName), nullptr, {});
    popup.show (std::move (menu), juce::PopupMenu::Options()
                                      .withTargetComponent (this)
                                      .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards));
}
