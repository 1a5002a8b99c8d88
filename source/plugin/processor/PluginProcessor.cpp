#include "plugin/processor/PluginProcessor.h"

#include "model/CheckedStreamReader.h"
#include "model/Identifiers.h"
#include "platform/ara/ARAPlaybackRegion.h"
#include "plugin/logging/Logging.h"
#include "plugin/state/TreeText.h"
#include "ui/editor/ZernoEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr char binaryXmlMagic[] = { 'V', 'C', '2', '!' };

std::optional<juce::AudioPlayHead::PositionInfo> positionOf (juce::AudioPlayHead* playHead)
{
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            return *position;

    return std::nullopt;
}
} // namespace

ZernoPluginProcessor::ZernoPluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      pluginState (IDs::pluginState)
{
    pluginState.appendChild (juce::ValueTree (IDs::ui), nullptr);

    // No audio meaning: toggling it is how the host learns that the state changed.
    auto parameter = std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { "state_dirty", 1 }, "_internal_dirty", false,
        juce::AudioParameterBoolAttributes().withMeta (true).withCategory (juce::AudioProcessorParameter::inputGain));
    stateDirty = parameter.get();
    addParameter (parameter.release());
}

ZernoPluginProcessor::~ZernoPluginProcessor()
{
    // The renderer ends a running capture and leaves the pitch model before the global
    // state that holds the model goes.
    rendererReady = false;
    nonAraRenderer.reset();
    nonAraGlobalState.reset();
}

const juce::String ZernoPluginProcessor::getName() const
{
    return JucePlugin_Name;
}

bool ZernoPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void ZernoPluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock;
    playHeadState.resetTransportFlags();

    if (isBoundToARA())
    {
        prepareToPlayForARA (sampleRate, maximumExpectedSamplesPerBlock, getMainBusNumOutputChannels(),
                             getProcessingPrecision());
        return;
    }

    if (nonAraGlobalState == nullptr)
        setNonAraGlobalState (NonAraGlobalState::create());

    if (nonAraRenderer != nullptr)
        nonAraRenderer->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
}

void ZernoPluginProcessor::releaseResources()
{
    playHeadState.resetTransportFlags();

    if (isBoundToARA())
        releaseResourcesForARA();
    else if (nonAraRenderer != nullptr)
        nonAraRenderer->releaseResources();
}

void ZernoPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    auto* hostPlayHead = getPlayHead();
    const auto position = positionOf (hostPlayHead);
    const auto bound = isBoundToARA();
    playHeadState.update (position, bound);

    if (bound)
    {
        processBlockForARA (buffer, isNonRealtime() ? Realtime::no : Realtime::yes,
                            position.value_or (juce::AudioPlayHead::PositionInfo {}));
        return;
    }

    // The flag is set only once the renderer is complete.
    if (! rendererReady.load (std::memory_order_acquire))
    {
        buffer.clear();
        return;
    }

    nonAraRenderer->process (buffer, hostPlayHead, playHeadState);
}

double ZernoPluginProcessor::getTailLengthSeconds() const
{
    double tail = 0.0;

    if (isBoundToARA())
        if (const auto* renderer = getPlaybackRenderer())
            for (const auto* region : renderer->getPlaybackRegions())
                tail = std::max (tail, region->getTailTime());

    return tail;
}

juce::AudioProcessorEditor* ZernoPluginProcessor::createEditor()
{
    auto* editor = new ZernoEditor (*this);
    openEditor = editor;
    return editor;
}

//==============================================================================
void ZernoPluginProcessor::markStateDirty()
{
    // A state being read is what the host saved: what it fills in, and whatever listens to
    // that (an open editor, the global state), changes nothing in the host's eyes.
    if (readingState)
        return;

    stateDirty->beginChangeGesture();
    auto& parameter = getDirtyParameter();
    parameter.setValueNotifyingHost (parameter.getValue() >= 0.5f ? 0.0f : 1.0f);
    stateDirty->endChangeGesture();
}

juce::ValueTree ZernoPluginProcessor::getUiState() const
{
    return pluginState.getChildWithName (IDs::ui);
}

void ZernoPluginProcessor::setNonAraGlobalState (std::unique_ptr<NonAraGlobalState> state)
{
    // Callers make one only when none exists: the renderer refers to the first one's model.
    jassert (nonAraRenderer == nullptr || nonAraGlobalState == nullptr);

    nonAraGlobalState = std::move (state);

    // Analyses end and clips come and go also while no editor is open to tell the host.
    if (nonAraGlobalState != nullptr)
        nonAraGlobalState->onStateChanged = [this] { markStateDirty(); };

    if (isBoundToARA() || nonAraRenderer != nullptr || nonAraGlobalState == nullptr)
        return;

    auto renderer = std::make_unique<ZernoNonAraPlaybackRenderer> (&nonAraGlobalState->getSynthFactory(),
                                                                   nonAraGlobalState->getPitchModel(),
                                                                   nonAraGlobalState->getKeyboardState());

    if (preparedBlockSize > 0 && preparedSampleRate > 0.0)
        renderer->prepareToPlay (preparedSampleRate, preparedBlockSize, getTotalNumOutputChannels());

    // Published before the flag, which the audio thread tests first.
    nonAraRenderer = std::move (renderer);
    rendererReady.exchange (true, std::memory_order_release);
}

void ZernoPluginProcessor::startCapture (const juce::File& file)
{
    if (nonAraRenderer != nullptr)
        nonAraRenderer->startCapture (file);
}

CaptureResult ZernoPluginProcessor::stopCapture()
{
    return nonAraRenderer != nullptr ? nonAraRenderer->stopCapture() : CaptureResult {};
}

void ZernoPluginProcessor::updateTrackProperties (const TrackProperties& properties)
{
    hostTrackName = properties.name.isNotEmpty() ? std::optional<juce::String> (properties.name) : std::nullopt;
    hostTrackColour = properties.colour != juce::Colours::transparentBlack ? std::optional<juce::Colour> (properties.colour)
                                                                          : std::nullopt;
}

void ZernoPluginProcessor::clearOpenEditor (const DocumentEditor* editor) noexcept
{
    if (openEditor == editor)
        openEditor = nullptr;
}

//==============================================================================
void ZernoPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (openEditor != nullptr)
        openEditor->storeUiState();

    // Hosts expect their parameter values back with the state; older states lack this one.
    pluginState.setProperty (IDs::state_dirty, getDirtyParameter().getValue(), nullptr);

    if (isBoundToARA())
    {
        if (const auto xml = pluginState.createXml())
            copyXmlToBinary (*xml, destData);

        return;
    }

    juce::MemoryOutputStream out (destData, false);

    // Always the text and its NUL, so that the reader finds the document block after them.
    out << pluginState.toXmlString();
    out.writeByte (0);

    // A host may save an instance before preparing it. An empty state would lose the
    // parameter's value: the framework's VST3 wrapper passes no empty state back.
    if (nonAraGlobalState == nullptr)
        NonAraGlobalState::writeEmptyState (out);
    else
        nonAraGlobalState->writeState (out, nonAraRenderer != nullptr ? nonAraRenderer->getGroupName() : juce::String());
}

void ZernoPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const juce::ScopedValueSetter<bool> reading (readingState, true);

    if (sizeInBytes >= 9 && std::memcmp (data, binaryXmlMagic, sizeof (binaryXmlMagic)) == 0)
    {
        setBinaryXmlState (static_cast<const char*> (data), sizeInBytes);
        return;
    }

    if (isBoundToARA())
        return;

    setNonAraState (data, sizeInBytes);
}

void ZernoPluginProcessor::setBinaryXmlState (const char* data, int sizeInBytes)
{
    const auto length = juce::ByteOrder::littleEndianInt (data + 4);

    if (length == 0 || (length & 0x80000000u) != 0)
    {
        logLine ("ERROR Reading plug-in state: binary XML of length " + juce::String (length) + " ignored");
        return;
    }

    const auto available = std::min ((size_t) length, (size_t) sizeInBytes - 8);
    const std::string text (data + 8, strnlen (data + 8, available));
    if (! replaceStateTree (TreeText::parse (text)))
        logLine ("ERROR Reading plug-in state: the binary XML is not a plug-in state tree");
}

void ZernoPluginProcessor::setNonAraState (const void* data, int sizeInBytes)
{
    if (nonAraGlobalState == nullptr)
        setNonAraGlobalState (NonAraGlobalState::create());

    juce::MemoryInputStream in (data, (size_t) sizeInBytes, false);
    CheckedStreamReader reader (in);
    std::string text;

    if (! reader.readString (text))
    {
        logLine ("ERROR Reading plug-in state: no state text");
        return;
    }

    const auto treeTaken = replaceStateTree (TreeText::parse (text));

    // The document block's reader logs why it stops early; what it read before stays.
    const auto blockRead = nonAraGlobalState->readState (in, nonAraRenderer.get());

    // One line per damaged state: the text's fault only when the block was sound.
    if (! treeTaken && blockRead)
        logLine ("ERROR Reading plug-in state: the state text is not a plug-in state tree; the current one stays");

    if (nonAraRenderer != nullptr)
        nonAraRenderer->getMidiRenderer().syncGroupSettings (nonAraRenderer->getGroupName());
}

bool ZernoPluginProcessor::replaceStateTree (const juce::ValueTree& tree)
{
    // Only our own tree replaces the state: anything else would lose the editor's place.
    if (! tree.hasType (IDs::pluginState))
        return false;

    auto copy = tree.createCopy();

    // An open editor keeps writing into the "ui" tree it was given: that very tree takes
    // the loaded values and moves into the new state, or the next save would hold the
    // loaded size and view instead of the editor's.
    auto ui = getUiState();

    if (ui.isValid())
        pluginState.removeChild (ui, nullptr);
    else
        ui = juce::ValueTree (IDs::ui);

    const auto loadedUi = copy.getChildWithName (IDs::ui);
    const auto index = copy.indexOf (loadedUi);
    ui.copyPropertiesAndChildrenFrom (loadedUi.isValid() ? loadedUi : juce::ValueTree (IDs::ui), nullptr);
    copy.removeChild (loadedUi, nullptr);
    copy.addChild (ui, index, nullptr);

    pluginState = copy;
    restoreDirtyParameter();
    return true;
}

void ZernoPluginProcessor::restoreDirtyParameter()
{
    const auto* stored = pluginState.getPropertyPointer (IDs::state_dirty);

    if (stored == nullptr)
        return;

    // Only a stored number: anything else leaves the parameter as it is.
    const auto text = stored->toString().trim();
    const auto value = text.getDoubleValue();

    if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE") || ! std::isfinite (value))
        return;

    // Set as the host's own value without telling the host: opening a project is no change.
    getDirtyParameter().setValue ((float) juce::jlimit (0.0, 1.0, value));
}
