#pragma once

#include "FramePlacer.h"
#include "MonoMixer.h"
#include "OpenedAudioStream.h"

#include <deque>
#include <optional>

/** What a reading of the input found besides its samples. */
struct PlacedAudioReport
{
    std::vector<AudioSpan> gaps;          // spans of silence where frames were missing
    std::vector<double> damagedTimestamps; // output seconds of frames whose time was far ahead
    std::vector<double> newSegments;       // output seconds where the input's time started again
    std::vector<double> losses;            // output seconds of data that could not be read, shown by no gap
    bool lossAtEnd = false;                // such data after the last frame, as where a file was cut
    double framesSeconds = 0.0;            // the decoded frames' own length, at their own rates
    bool formatChanged = false;            // frames came at another rate or channel count than the first
    juce::String problem;                  // why the input cannot be analysed: reading stopped there
};

/** An opened input's audio as the tool analyses it, read once from its start: every decoded
    frame at its own time (FramePlacer), mixed to mono at the first frame's rate
    (MonoMixer), gaps as silence. What is held at once is a few frames' samples: a gap is a
    count of samples until it is read.

    Reading stops with a problem at a frame below 1000 Hz or with more channels than the
    mixer takes, and once the audio passes the longest input.
*/
class PlacedAudio
{
public:
    PlacedAudio (OpenedAudioStream& opened, const juce::String& name, double maxSeconds);

    /** Reads up to count samples; fewer only at the end or where a problem stopped it. */
    int read (float* destination, int count);

    /** The output rate, known once a frame was decoded. */
    std::optional<int> getRate() const noexcept { return rate; }

    /** The whole report once read() gave fewer samples than asked for. */
    PlacedAudioReport getReport() const;

    /** The lowest sample rate read: below it a file holds no note worth the name, and each
        byte of it costs the analysis seconds of audio. */
    static constexpr int minSampleRate = 1000;

private:
    struct Piece
    {
        std::int64_t silence = 0;
        std::vector<float> samples;
        size_t done = 0;
    };

    void decodeMore();
    void readPacket();
    void takeFrame (const AVFrame& frame);
    void queueSamples (std::vector<float> samples);
    void queueSilence (std::int64_t count);
    void stop (const juce::String& problem);
    void noteLoss();

    OpenedAudioStream& opened;
    const juce::String name;
    const double maxSeconds;

    libav::Packet packet { av_packet_alloc() };
    libav::Frame frame { av_frame_alloc() };
    std::optional<int> rate;
    int firstChannels = 0;
    bool formatChanged = false;
    std::optional<FramePlacer> placer;
    std::optional<MonoMixer> mixer;

    std::deque<Piece> ready;
    std::int64_t placedSamples = 0; // queued so far, read or not
    double framesSeconds = 0.0;
    bool demuxerEnded = false, ended = false;
    std::int64_t lastErrorPosition = -1;
    bool lossPending = false, lossAtEnd = false;
    std::vector<double> losses;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (PlacedAudio)
};
