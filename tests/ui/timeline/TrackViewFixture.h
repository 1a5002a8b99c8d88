#pragma once

#include "noteeditor/editor/NoteEditorFixture.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "support/MessageLoop.h"
#include "support/plugin/NonAraFixtures.h"
#include "ui/timeline/TrackView.h"

#include <gtest/gtest.h>

#include <vector>

namespace trackviewtest
{
constexpr juce::uint32 trackColour = 0xff3080f0;

/** A non-ARA document with the track "Take" and its row, 800 × 60, showing [0, 10] s of a
    100-second timeline (80 pixels per second). */
struct TrackViewFixture : public ::testing::Test
{
    TrackViewFixture()
    {
        // The run's own HOME holds the capture folder; each test starts it empty.
        state->getSettings().getCaptureFolder().deleteRecursively();
        state->addTrack (track);
        viewModel.setTotalTimeRange ({ 0.0, 100.0 });
        viewModel.setVisibleTimeRange ({ 0.0, 10.0 });
        row.setSize (800, 60);
    }

    /** A clip of the track from start to end seconds, as a capture leaves it: its WAV file
        (unless told otherwise), its entry in the document (with a stored analysis, so none
        is asked for) and its painter in the row.
    */
    ClipView& addClip (const juce::String& name, double start, double end, bool withFile = true)
    {
        if (withFile)
            testnonara::writeClip (*state, name, end - start);

        state->storeClipResults (name, track, testnonara::clipResults (start, end - start, {}));
        state->addClip (track, name, start, end - start);
        row.addClipView (std::make_unique<ClipView> (state->getClipFile (name).getFullPathName(), name, start, end,
                                                     cache(), row, juce::Colour (trackColour)));
        row.updateEndTime();
        return row.getClipView (row.getNumClipViews() - 1);
    }

    /** Waits until every clip's waveform is read, so paints show it. */
    void waitForWaveforms()
    {
        for (int i = 0; i < row.getNumClipViews(); ++i)
        {
            if (auto* thumbnail = cache().findThumbnail (row.getClipView (i).getPath()))
            {
                ASSERT_TRUE (support::pumpMessagesUntil ([thumbnail] { return thumbnail->isFullyLoaded(); }));
            }
        }
    }

    std::vector<juce::String> rowKeys() const
    {
        std::vector<juce::String> keys;

        for (int i = 0; i < row.getNumClipViews(); ++i)
            keys.push_back (row.getClipView (i).getSourceKey());

        return keys;
    }

    std::vector<juce::String> selectedKeys() const
    {
        std::vector<juce::String> keys;

        for (int i = 0; i < row.getNumClipViews(); ++i)
            if (row.getClipView (i).isSelected())
                keys.push_back (row.getClipView (i).getSourceKey());

        return keys;
    }

    /** The names in the document's clip list of the track. */
    std::vector<juce::String> documentClips() const
    {
        std::vector<juce::String> names;

        if (const auto* clips = state->getClips (track))
            for (const auto& clip : *clips)
                names.push_back (clip->name);

        return names;
    }

    ClipThumbnailCache& cache() { return state->getClipThumbnailCache(); }
    PitchModel& model() { return state->getPitchModel(); }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    std::unique_ptr<NonAraGlobalState> state = NonAraGlobalState::create();
    PlayHeadState playHead;
    ViewModel viewModel { &playHead };
    const juce::String track { "Take" };
    TrackView row { track, viewModel, state->getPitchModel(), juce::Colour (trackColour) };
};
} // namespace trackviewtest
