/*
 * Gives every volume slider one gain range, 0 to 2, whose position follows an exponential curve,
 * and shows the value as text with two decimals.
 */
#include "ui/widgets/VolumeSlider.h"

#include <cmath>

namespace
{
constexpr float curve = 2.5f;

juce::NormalisableRange<double> makeVolumeRange()
{
    // Single precision throughout, so that stored positions map the same everywhere.
    return { 0.0, 2.0,
             [] (double start, double end, double proportion)
             {
                 const auto p = (float) proportion;
                 // Position 0.5 gives (2^1.25 − 1) / (2^2.5 − 1) ≈ 0.296, so the gain is about
                 // 0.59. The ends map to exactly 0 and 2.
                 const auto scaled = (std::exp2 (curve * p) - 1.0f) / (std::exp2 (curve) - 1.0f);
                 return (double) ((float) start + ((float) end - (float) start) * scaled);
             },
             [] (double start, double end, double value)
             {
                 const auto share = ((float) value - (float) start) / ((float) end - (float) start);
                 // This is the inverse of the curve above: it solves share = (2^(2.5p) − 1) /
                 // (2^2.5 − 1) for the position p.
                 return (double) (std::log2 (1.0f + (std::exp2 (curve) - 1.0f) * share) / curve);
             } };
}
} // namespace

const juce::NormalisableRange<double> volumeRange = makeVolumeRange();

VolumeSlider::VolumeSlider()
{
    setNormalisableRange (volumeRange);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
    // Unity gain is 1.0, the middle of the 0 to 2 range but not the middle of the track.
    setDoubleClickReturnValue (true, 1.0);
}

juce::String VolumeSlider::getTextFromValue (double value)
{
    return juce::String (value, 2);
}

double VolumeSlider::getValueFromText (const juce::String& text)
{
    // Text that is not a number reads as 0, which is silence.
    return text.getDoubleValue();
}
