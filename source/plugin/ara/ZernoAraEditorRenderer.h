#pragma once

#include "platform/ara/ARAEditorRenderer.h"
#include "platform/ara/ARAListeners.h"
#include "playback/synth/SynthFactory.h"
#include "plugin/ara/ProcessingLockInterface.h"

#include <atomic>
#include <memory>

/** Makes the on-screen keyboard audible in an ARA host: while the document's keyboard
    region sequence is one this renderer is responsible for (one of its sequences, or the
    sequence of one of its playback regions), the keyboard's piano is added to the block.
*/
class ZernoAraEditorRenderer : public ara::ARAEditorRenderer,
                               public ara::ARARegionSequenceListener
{
public:
    /** keyboardSequence is the document's keyboard region sequence (null when none); the
        controller owns it and clears it before the sequence goes away. Message thread. */
    ZernoAraEditorRenderer (ara::DocumentController* documentController, ProcessingLockInterface& processingLock,
                            juce::MidiKeyboardState& keyboardState,
                            const std::atomic<ara::ARARegionSequence*>& keyboardSequence, const SynthFactory& synthFactory);
    ~ZernoAraEditorRenderer() override;

    /** Message thread, outside the audio callback: loads the piano and sizes the scratch. */
    void prepareToPlay (double sampleRate, int maximumSamplesPerBlock, int numChannels,
                        juce::AudioProcessor::ProcessingPrecision precision,
                        AlwaysNonRealtime alwaysNonRealtime = AlwaysNonRealtime::no) override;

    /** Audio thread: adds the keyboard's notes when this renderer plays them. Always true. */
    using ara::ARAEditorRenderer::processBlock;
    bool processBlock (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
                       const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept override;

private:
    bool playsKeyboardSequence() const noexcept;

    ProcessingLockInterface* processingLock;
    const std::atomic<ara::ARARegionSequence*>& keyboardSequence;
    juce::AudioBuffer<float> scratch;
    std::unique_ptr<TbSynth> synth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoAraEditorRenderer)
};
