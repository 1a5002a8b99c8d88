#pragma once

#include "platform/ScopedPopupMenu.h"
#include "ui/widgets/SvgButton2.h"

#include <functional>

class PitchModel;

/** Opens the track's mix controls in a popup above the button. The track is named,
    not indexed, so that a click always reaches the track the header shows now.
    Message thread.
*/
class PitchTrackMixControlsButton : public SvgButton2
{
public:
    explicit PitchTrackMixControlsButton (PitchModel&);

    /** Names the track whose mix a click opens, asked at each click; set by the
        track header. Unset, the popup acts on no track. */
    std::function<juce::String()> trackNameProvider;

    /** Opens the popup menu with the mix controls. */
    using juce::Button::clicked;
    void clicked() override;

private:
    PitchModel& pitchModel;
    ScopedPopupMenu popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchTrackMixControlsButton)
};
