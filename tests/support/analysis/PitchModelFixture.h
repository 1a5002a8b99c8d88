#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "model/Identifiers.h"
#include "support/analysis/RecordingPitchModelListener.h"

#include <gtest/gtest.h>

/** A pitch model on its own tree with a recording listener and a fake controller. */
struct PitchModelFixture : public ::testing::Test
{
    PitchModelFixture()
    {
        model.addListener (&recorder);
        model.setCallbacks (&controller);
    }

    /** The notifications and requests since the last call (both are emptied). */
    std::vector<std::string> takeCalls()
    {
        auto calls = std::move (recorder.calls);
        recorder.calls.clear();
        controller.requests.clear();
        return calls;
    }

    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    RecordingPitchModelListener recorder;
    FakePitchModelController controller;
};
