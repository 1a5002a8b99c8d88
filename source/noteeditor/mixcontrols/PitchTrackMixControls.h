#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "ui/widgets/PanSlider.h"
#include "ui/widgets/VolumeSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A framework group outline with a title on the left; it lets its children take the clicks. */
class GroupWithBorderComponent : public juce::GroupComponent
{
public:
    GroupWithBorderComponent (const juce::String& groupName, const juce::String& title);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupWithBorderComponent)
};

/** The small mixer of one track, shown as the one item of a popup menu: pan and volume
    of the track's recorded audio and of its notes, written straight into the pitch
    model. The sliders show the values of the moment the popup opened.

    The track is found again by its name on every slider move, so that a track renamed,
    moved or removed while the popup is open is followed, and nothing is written when
    it is gone. Message thread.
*/
class PitchTrackMixControls : public juce::PopupMenu::CustomComponent
{
public:
    PitchTrackMixControls (PitchModel& pitchModel, const juce::String& trackName);
    ~PitchTrackMixControls() override;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VolumeSlider& getAudioVolume() noexcept { return audioVolume; }
    PanSlider& getAudioPan() noexcept { return audioPan; }
    VolumeSlider& getMidiVolume() noexcept { return midiVolume; }
    PanSlider& getMidiPan() noexcept { return midiPan; }
    juce::GroupComponent& getAudioGroup() noexcept { return audioGroup; }
    juce::GroupComponent& getMidiGroup() noexcept { return midiGroup; }

private:
    using Setter = void (*) (PitchModel&, int, float);

    void bind (juce::Slider&, const juce::Identifier& property, Setter);
    void layOutGroup (juce::GroupComponent&, juce::Slider& pan, juce::Slider& volume, int height);

    PitchModel& pitchModel;
    const juce::String trackName;
    GroupWithBorderComponent audioGroup { "grp", "Audio" };
    VolumeSlider audioVolume;
    PanSlider audioPan;
    GroupWithBorderComponent midiGroup { "grp", "Midi" };
    VolumeSlider midiVolume;
    PanSlider midiPan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchTrackMixControls)
};
