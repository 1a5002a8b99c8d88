#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The About window's content: the product's artwork and a line with the version and
    the build date. Message thread only. */
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    /** Called by the destructor when set. */
    std::function<void()> onClose;

    /** "Version 1.2.01    Build date: " and the day, month and year of the compilation. */
    static juce::String getVersionLine (juce::Time compilationDate);

    const juce::ImageComponent& getArtwork() const noexcept { return artwork; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int artworkHeight = 226;

private:
    juce::ImageComponent artwork;
    juce::Label versionLabel { "version" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
