/*
 * Builds the edited track's header from the pitch model's group for the track: a name label, audio
 * and MIDI playback switches, a mix button and three layer toggles. Each click looks the group up
 * again by the current track name, and the header listens to the model so that playback changes
 * made elsewhere set its switches without notification. Layer toggles write visibility through
 * layerToggleClicked. The model listener is added in the constructor and removed in the
 * destructor.
 */
#include "ui/headers/AudioTrackHeader.h"

#include "model/Identifiers.h"
#include "noteeditor/editor/TrackGroupLookup.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

AudioTrackHeader::AudioTrackHeader (PitchModel& model, const juce::String& name, juce::Colour colour)
    : pitchModel (model), trackName (name), trackColour (colour), mixButton (model)
{
    // The base header labels itself "Track"; subclasses replace the text afterwards.
    setTrackLabel ("Track");
    addAndMakeVisible (nameLabel);

    // This lookup serves only the initial toggle states; the click handlers call findGroup again.
    const auto group = findTrackGroupIndex (pitchModel, trackName);

    // The playback switches look the group up at each click, so that a renamed or
    // reordered track is the one switched.
    soloButton.setTooltip ("Toggle playing/muting audio playback");
    soloButton.setToggleState (pitchModel.getGroupBool (group, IDs::PlayAudio), juce::dontSendNotification);
    soloButton.onClick = [this] { pitchModel.setPlayAudio (findGroup(), soloButton.getToggleState()); };

    midiPlayButton.setTooltip ("Toggle playing/muting midi playback");
    midiPlayButton.setToggleState (pitchModel.getGroupBool (group, IDs::PlayMidi), juce::dontSendNotification);
    midiPlayButton.onClick = [this] { pitchModel.setPlayMidi (findGroup(), midiPlayButton.getToggleState()); };

    mixButton.setTooltip ("Display Audio & Midi mix controls");
    mixButton.trackNameProvider = [this] { return getTrackName(); };

    // Each entry ties a button to its tooltip, the group property giving its initial state, and
    // the layer kind it switches.
    const std::tuple<juce::TextButton*, const char*, juce::Identifier, std::int32_t> layerToggles[] = {
        { &spectrogramButton, "Show the spectrogram", IDs::ShowSpectrogram, PitchModel::spectrogramKind },
        { &pitchButton, "Show pitchogram", IDs::ShowNotes, PitchModel::pitchKind },
        { &midiButton, "Show midi notes", IDs::ShowMidi, PitchModel::midiKind },
    };

    for (const auto& [button, tooltip, property, kind] : layerToggles)
    {
        button->setClickingTogglesState (true);
        button->setTooltip (tooltip);
        button->setToggleState (pitchModel.getGroupBool (group, property), juce::dontSendNotification);
        // The structured bindings are copied into init-captures, since C++17 lambdas cannot
        // capture them directly.
        button->onClick = [this, button = button, kind = kind] { layerToggleClicked (*button, kind); };
    }

    // Children are added after the toggles are set up, so they appear already in their saved
    // state.
    for (auto* button : std::initializer_list<juce::Component*> { &soloButton, &midiPlayButton, &mixButton, &spectrogramButton, &pitchButton, &midiButton })
        addAndMakeVisible (button);

    pitchModel.addListener (this);
}

AudioTrackHeader::~AudioTrackHeader()
{
    pitchModel.removeListener (this);
}

juce::String AudioTrackHeader::getTitle()
{
    return "Track";
}

juce::String AudioTrackHeader::getTrackName()
{
    return trackName;
}

juce::Colour AudioTrackHeader::getTrackColour()
{
    return trackColour;
}

void AudioTrackHeader::setTrackLabel (const juce::String& text)
{
    nameLabel.setText (text, juce::dontSendNotification);
    nameLabel.setTooltip (text);
}

juce::TextButton& AudioTrackHeader::getLayerButton (std::int32_t kind)
{
    // Any kind other than spectrogram or pitch maps to the MIDI button.
    return kind == PitchModel::spectrogramKind ? spectrogramButton : (kind == PitchModel::pitchKind ? pitchButton : midiButton);
}

int AudioTrackHeader::findGroup()
{
    return findTrackGroupIndex (pitchModel, getTrackName());
}

void AudioTrackHeader::layerToggleClicked (juce::Button& button, std::int32_t kind)
{
    // The button has already toggled itself on click, so its new state is the wanted visibility.
    pitchModel.setLayerVisible (findGroup(), kind, button.getToggleState());
}

void AudioTrackHeader::playAudioChanged (const juce::String& group, bool value)
{
    // Group names arrive without key separators, so the track name is stripped the same way before
    // comparing.
    if (isOwnGroup (group))
        soloButton.setToggleState (value, juce::dontSendNotification);
}

void AudioTrackHeader::playMidiChanged (const juce::String& group, bool value)
{
    if (isOwnGroup (group))
        midiPlayButton.setToggleState (value, juce::dontSendNotification);
}

void AudioTrackHeader::resized()
{
    // Layout from the top after a 2-pixel inset: name row 20 high, gap 5, playback row 20 high
    // with two 40-wide switches 6 apart and the mix button taking the rest, gap 5, then three
    // 34-wide layer toggles 8 apart.
    auto area = getLocalBounds().reduced (2);

    nameLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (5);

    auto playRow = area.removeFromTop (20);
    soloButton.setBounds (playRow.removeFromLeft (40));
    playRow.removeFromLeft (6);
    midiPlayButton.setBounds (playRow.removeFromLeft (40));
    playRow.removeFromLeft (6);
    mixButton.setBounds (playRow);
    area.removeFromTop (5);

    auto layerRow = area.removeFromTop (20);
    spectrogramButton.setBounds (layerRow.removeFromLeft (34));
    layerRow.removeFromLeft (8);
    pitchButton.setBounds (layerRow.removeFromLeft (34));
    layerRow.removeFromLeft (8);
    midiButton.setBounds (layerRow.removeFromLeft (34));
}

void AudioTrackHeader::paint (juce::Graphics& g)
{
    const auto background = findColour (ZernoLookAndFeel::panelBackgroundColourId);
    g.fillAll (background);
    g.setColour (background.darker (0.4f));
    // A one-pixel line along the bottom edge, 40 % darker than the background, separates this
    // header from the next.
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}
