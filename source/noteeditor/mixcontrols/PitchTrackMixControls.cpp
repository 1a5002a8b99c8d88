/*
 * Lays out two titled groups side by side, audio on the left and MIDI on the right, each with a
 * pan slider above a volume slider, and binds each slider to one pitch-model property. bind reads
 * the track's current value once without notifying. It then installs a callback that looks the
 * track up by name again and writes through a plain function pointer.
 */
#include "noteeditor/mixcontrols/PitchTrackMixControls.h"

#include "model/Identifiers.h"
#include "noteeditor/editor/TrackGroupLookup.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

GroupWithBorderComponent::GroupWithBorderComponent (const juce::String& groupName, const juce::String& title)
    : juce::GroupComponent (groupName, title)
{
    setTextLabelPosition (juce::Justification::left);
    setInterceptsMouseClicks (false, true);
}

PitchTrackMixControls::PitchTrackMixControls (PitchModel& model, const juce::String& name)
    // Not triggered by clicks: a click on the background must not close the menu.
    : juce::PopupMenu::CustomComponent (false), pitchModel (model), trackName (name)
{
    for (auto* child : std::initializer_list<juce::Component*> { &midiGroup, &midiVolume, &midiPan, &audioGroup, &audioVolume, &audioPan })
        addAndMakeVisible (child);

    bind (audioVolume, IDs::AudioPlayVol, [] (PitchModel& m, int i, float v) { m.setAudioPlayVol (i, v); });
    bind (audioPan, IDs::AudioPlayPan, [] (PitchModel& m, int i, float v) { m.setAudioPlayPan (i, v); });
    bind (midiVolume, IDs::MidiVol, [] (PitchModel& m, int i, float v) { m.setMidiVol (i, v); });
    bind (midiPan, IDs::MidiPan, [] (PitchModel& m, int i, float v) { m.setMidiPan (i, v); });
}

PitchTrackMixControls::~PitchTrackMixControls() = default;

void PitchTrackMixControls::bind (juce::Slider& slider, const juce::Identifier& property, Setter setter)
{
    slider.setValue (pitchModel.getGroupFloat (findTrackGroupIndex (pitchModel, trackName), property), juce::dontSendNotification);
    slider.onValueChange = [this, target = &slider, setter]
    {
        const auto index = findTrackGroupIndex (pitchModel, trackName);

        // A negative index means the name matched no track, and the move is dropped.
        if (index >= 0)
            setter (pitchModel, index, (float) target->getValue());
    };
}

void PitchTrackMixControls::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 150;
    idealHeight = 180;
}

void PitchTrackMixControls::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZernoLookAndFeel::panelBackgroundColourId));
}

void PitchTrackMixControls::resized()
{
    // A five-pixel margin on every side, floored at zero for tiny sizes.
    const auto width = juce::jmax (getWidth() - 10, 0);
    const auto height = juce::jmax (getHeight() - 10, 0);
    const auto left = width / 2;
    const auto right = width - left;

    // Each half gives up to 3 pixels to the gap between the groups. Example: width 150 gives 140
    // inside, left 70 and right 70; audio sits at x 5 with width 67, MIDI at x 78 with width 67.
    audioGroup.setBounds (5, 5, left - juce::jmin (left, 3), height);
    midiGroup.setBounds (5 + left + juce::jmin (right, 3), 5, right - juce::jmin (right, 3), height);

    layOutGroup (audioGroup, audioPan, audioVolume, height);
    layOutGroup (midiGroup, midiPan, midiVolume, height);
}

void PitchTrackMixControls::layOutGroup (juce::GroupComponent& group, juce::Slider& pan, juce::Slider& volume, int height)
{
    const auto x = group.getX() + 5;
    const auto sliderWidth = juce::jmax (group.getWidth() - 10, 0);
    // Below a 20-pixel title strip, pan is at most 30 high and volume takes the rest less 10.
    // Example: height 170 gives inner 150, top 5, rest 145, pan 30 and volume 105.
    const auto inner = juce::jmax (height - 20, 0);
    const auto top = juce::jmin (5, inner);
    const auto rest = inner - top;
    const auto panHeight = juce::jmin (30, juce::jmax (rest - 10, 0));

    pan.setBounds (x, 25 + top, sliderWidth, panHeight);
    volume.setBounds (x, 25 + top + panHeight, sliderWidth, juce::jmax (rest - 10, 0) - panHeight);
}
