#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "ui/headers/PitchTrackMixControlsButton.h"
#include "ui/widgets/MidiPlayButton.h"
#include "ui/widgets/SoloButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The header of the edited track: its name, switches for its audio and MIDI playback,
    the button that opens its mix, and toggles that show or hide its spectrogram, pitch
    activations and notes. Everything reads and writes the track's group in the pitch
    model, found by the track's current name at each use. Message thread.
*/
class AudioTrackHeader : public juce::Component,
                         public PitchModel::Listener
{
public:
    AudioTrackHeader (PitchModel&, const juce::String& trackName, juce::Colour trackColour);
    ~AudioTrackHeader() override;

    virtual juce::String getTitle();
    virtual juce::String getTrackName();
    virtual juce::Colour getTrackColour();

    /** Sets the label's text and tooltip, without notification. */
    void setTrackLabel (const juce::String& text);

    void resized() override;
    void paint (juce::Graphics&) override;

    // PitchModel::Listener
    void playAudioChanged (const juce::String& group, bool value) override;
    void playMidiChanged (const juce::String& group, bool value) override;

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    SoloButton& getSoloButton() noexcept { return soloButton; }
    MidiPlayButton& getMidiPlayButton() noexcept { return midiPlayButton; }
    PitchTrackMixControlsButton& getMixButton() noexcept { return mixButton; }
    juce::TextButton& getLayerButton (std::int32_t kind);

protected:
    /** Shows or hides one layer kind of the track as the button now says. */
    void layerToggleClicked (juce::Button&, std::int32_t kind);

    PitchModel& pitchModel;
    juce::String trackName;
    juce::Colour trackColour;

private:
    int findGroup();
    bool isOwnGroup (const juce::String& group) { return group == PitchModel::stripKeySeparator (getTrackName()); }

    juce::Label nameLabel;
    SoloButton soloButton;
    MidiPlayButton midiPlayButton;
    PitchTrackMixControlsButton mixButton;
    juce::TextButton spectrogramButton { "Spec" };
    juce::TextButton pitchButton { "Pitch" };
    juce::TextButton midiButton { "Midi" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackHeader)
};
