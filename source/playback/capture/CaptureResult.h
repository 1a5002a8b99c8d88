#pragma once

#include <juce_core/juce_core.h>

/** What a stopped capture gives back: the WAV file with its place and length on the host's
    timeline. A capture that wrote no file (it could not start, or none ran) has an empty
    path and a start of -1, so no clip is made of it.
*/
struct CaptureResult
{
    juce::String filePath;
    double startSeconds = -1.0;
    double lengthSeconds = 0.0;

    /** Whether a clip can be made of it: a file, a place on the timeline and some audio. */
    bool holdsClip() const noexcept { return filePath.isNotEmpty() && startSeconds >= 0.0 && lengthSeconds > 0.0; }
};
