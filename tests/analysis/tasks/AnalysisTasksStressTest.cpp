/*
 * Runs three note tasks and three spectrogram tasks over synthetic sine readers at the same time.
 * One task of each kind is cancelled while they run, and the rest are polled until finished. The
 * test then checks each task's result count against whether it was cancelled.
 */
#include "analysis/tasks/AudioToMidiTask_NonAra.h"
#include "analysis/tasks/SpectrogramTask_NonAra.h"
#include "support/analysis/SyntheticAudioReader.h"

#include <gtest/gtest.h>

#include <thread>

// Several tasks at once, some cancelled while they run, the others collected by polling
// as a controller does: ThreadSanitizer checks the hand-over through the task objects.
TEST (AnalysisTasksStress, StartCancelAndCollectSeveralTasksAtOnce)
{
    juce::AudioFormatManager formats;
    std::vector<std::unique_ptr<AnalysisTask>> tasks;

    for (int i = 0; i < 6; ++i)
    {
        const auto clips = juce::Array<juce::File> { juce::File ("/c/a.wav"), juce::File ("/c/b.wav") };

        // Even indices 0, 2 and 4 are note tasks; odd indices 1, 3 and 5 are spectrogram tasks.
        if (i % 2 == 0)
        {
            auto task = std::make_unique<AudioToMidiTask_NonAra> ("T", clips, "general", PitchProfile {}, true, formats);

            for (int c = 0; c < 2; ++c)
                task->readers.push_back (std::make_unique<SyntheticAudioReader> (16000.0, 1, 16000, SyntheticAudioReader::sine (330.0, 16000.0)));

            tasks.push_back (std::move (task));
        }
        else
        {
            auto task = std::make_unique<SpectrogramTask_NonAra>();
            task->groupName = "T";
            task->clipFiles = clips;

            for (int c = 0; c < 2; ++c)
                task->readers.push_back (std::make_unique<SyntheticAudioReader> (48000.0, 2, 14400, SyntheticAudioReader::sine (330.0, 48000.0)));

            tasks.push_back (std::move (task));
        }
    }

    for (auto& task : tasks)
        task->startAnalysis();

    // Cancels one spectrogram task and one note task, after every task has been started.
    tasks[1]->cancelAnalysis();
    tasks[4]->cancelAnalysis();

    for (auto& task : tasks)
        while (! task->isFinished())
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

    for (size_t i = 0; i < tasks.size(); ++i)
    {
        if (auto* notes = dynamic_cast<AudioToMidiTask_NonAra*> (tasks[i].get()))
        {
            // Index 4 was cancelled and keeps no results; the other tasks give one result per
            // clip.
            EXPECT_EQ (notes->results.size(), i == 4 ? 0u : 2u);
        }
        else if (auto* spectrogram = dynamic_cast<SpectrogramTask_NonAra*> (tasks[i].get()))
        {
            EXPECT_EQ (spectrogram->results.size(), i == 1 ? 0u : 2u);
        }
    }

    // The tasks are destroyed here, after every one has reported finished.
    tasks.clear();
}
