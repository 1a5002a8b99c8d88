#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "analysis/algorithm/ReaderAnalysisCallbacks.h"
#include "support/TestModels.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <sys/resource.h>

namespace
{
/** A temporary 44.1 kHz stereo WAV file of piano-like tones tuned 20 cents sharp, so
    the analysis estimates and corrects its tuning. */
class DetunedRecording
{
public:
    explicit DetunedRecording (int seconds)
    {
        constexpr double rate = 44100.0;
        constexpr int block = 44100;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.getFile().createOutputStream().release(),
                                                                               rate, 2, 16, {}, 0));
        juce::AudioBuffer<float> buffer (2, block);

        for (int second = 0; second < seconds; ++second)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto t = second + i / rate;
                const auto step = (int) (t * 4.0);
                const auto note = 40 + (step * 7) % 36;
                const auto frequency = 440.0 * std::pow (2.0, (note - 69 + 0.2) / 12.0);
                const auto age = std::fmod (t, 0.25);
                double value = 0.0;

                for (int h = 1; h <= 4; ++h)
                    value += std::sin (2.0 * M_PI * frequency * h * age) * std::exp (-(2.0 + h) * age) / h;

                buffer.setSample (0, i, (float) (0.25 * value));
                buffer.setSample (1, i, (float) (0.2 * value));
            }

            writer->writeFromAudioSampleBuffer (buffer, 0, block);
        }
    }

    juce::File getFile() const { return file.getFile(); }

private:
    juce::TemporaryFile file { ".wav" };
};

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

/** Reading, resampling, tuning estimate and shift, model run and decoding of a whole file. */
void analyseRecording (benchmark::State& state, int seconds)
{
    const DetunedRecording recording (seconds);
    OvfProcessingAlgorithm algorithm;

    // The trained model when this build embeds one; otherwise the generated test model,
    // which measures everything but a real model's inference.
    if (! algorithm.loadModel ("general"))
    {
        const auto model = TestModels::ramp();

        if (! algorithm.getRunner().createSession (model.getData(), model.getSize()))
        {
            state.SkipWithError ("no note model to run");
            return;
        }

        state.SetLabel ("test model");
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    size_t notes = 0;
    int centsOffset = 0;

    for (auto _ : state)
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (recording.getFile()));
        ReaderAnalysisCallbacks callbacks (*reader);
        const auto results = algorithm.process (callbacks, 0, reader->lengthInSamples, reader->sampleRate,
                                                (int) reader->numChannels, nullptr, true);
        notes = results->notes != nullptr ? results->notes->byStart.size() : 0;
        centsOffset = results->centsOffset;
    }

    state.counters["audio_s"] = seconds;
    state.counters["notes"] = (double) notes;
    state.counters["cents_corrected"] = centsOffset;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
} // namespace

static void WholeAnalysisOneMinute (benchmark::State& state) { analyseRecording (state, 60); }
BENCHMARK (WholeAnalysisOneMinute)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

// Run alone (--benchmark_filter=TenMinutes) for the peak memory of a long recording.
static void WholeAnalysisTenMinutes (benchmark::State& state) { analyseRecording (state, 600); }
BENCHMARK (WholeAnalysisTenMinutes)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
