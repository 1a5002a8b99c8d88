#include "plugin/logging/DocumentLog.h"

#include "plugin/logging/Logging.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
constexpr auto logSubFolder = "CorvaneRerer/Zerno/logs";
constexpr auto logFileRoot = "Zerno_";
constexpr auto logFileSuffix = ".txt";

juce::String yesNo (bool flag)
{
    return flag ? "yes" : "no";
}

juce::String orDefault (const juce::String& text, const juce::String& fallback)
{
    return text.isNotEmpty() ? text : fallback;
}

/** The processor does not change while the process runs, and each of the framework's
    questions about it parses /proc/cpuinfo anew: every document's log asks once. */
struct CpuFacts
{
    int speedInMegahertz;
    juce::String device, vendor, model;
};

const CpuFacts& getCpuFacts()
{
    using Stats = juce::SystemStats;
    static const CpuFacts facts { Stats::getCpuSpeedInMegahertz(), Stats::getDeviceDescription(),
                                  Stats::getCpuVendor(), Stats::getCpuModel() };
    return facts;
}

juce::String describeCpuAndMemory()
{
    // The framework rounds the size down on this platform; the line shows whole
    // megabytes rounded up, as on the other platforms.
    return "CPU: " + juce::String (getCpuFacts().speedInMegahertz)
         + "MHz  Cores: " + juce::String (juce::SystemStats::getNumCpus())
         + "  " + juce::String (juce::SystemStats::getMemorySizeInMegabytes() + 1) + "MB";
}

juce::String describeDisplays()
{
    juce::String text;
    int number = 0;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        text << "Display " << ++number << (display.isMain ? " (main)" : "") << ":\r\n"
             << "  Total area: " << display.totalArea.toString() << "\r\n"
             << "  User area:  " << display.userArea.toString() << "\r\n"
             << "  DPI: " << display.dpi << "\r\n"
             << "  Scale: " << display.scale << "\r\n";
    }

    return text;
}

juce::String describeSystem()
{
    using Stats = juce::SystemStats;

    juce::Array<juce::File> roots;
    juce::File::findFileSystemRoots (roots);
    juce::StringArray rootNames;

    for (const auto& root : roots)
        rootNames.add (root.getFullPathName());

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    const auto& cpu = getCpuFacts();
    juce::String text;
    text << "Device type:      " << cpu.device << "\r\n"
         << "CPU vendor:       " << cpu.vendor << "\r\n"
         << "CPU model:        " << cpu.model << "\r\n"
         << "CPU has SSE:      " << yesNo (Stats::hasSSE()) << "\r\n"
         << "CPU has SSE2:     " << yesNo (Stats::hasSSE2()) << "\r\n"
         << "CPU has SSE3:     " << yesNo (Stats::hasSSE3()) << "\r\n"
         << "CPU has SSSE3:    " << yesNo (Stats::hasSSSE3()) << "\r\n"
         << "CPU has SSE4.1:   " << yesNo (Stats::hasSSE41()) << "\r\n"
         << "CPU has SSE4.2:   " << yesNo (Stats::hasSSE42()) << "\r\n"
         << "CPU has AVX2:     " << yesNo (Stats::hasAVX2()) << "\r\n"
         << "CPU has Neon:     " << yesNo (Stats::hasNeon()) << "\r\n"
         << "User region:      " << orDefault (Stats::getUserRegion(), "US") << "\r\n"
         << "User language:    " << orDefault (Stats::getUserLanguage(), "en") << "\r\n"
         << "Display language: " << Stats::getDisplayLanguage() << "\r\n"
         << "File System roots: " << rootNames.joinIntoString (", ") << "\r\n"
         << "Free space in home folder: "
         << juce::File::descriptionOfSizeInBytes (home.getBytesFreeOnVolume()) << "\r\n"
         << describeDisplays()
         << "Orientation: Upright\r\n"
         << "\r\n";
    return text;
}

juce::String getBuildDate()
{
    // __DATE__ pads single-digit days with a second blank.
    auto fields = juce::StringArray::fromTokens (__DATE__, " ", "");
    fields.removeEmptyStrings();
    return fields.joinIntoString (" ");
}
} // namespace

DocumentLog::DocumentLog()
    : logger (juce::FileLogger::createDateStampedLogger (logSubFolder, logFileRoot, logFileSuffix,
                                                         getWelcomeMessage()))
{
    // The framework's logger opens the file anew for every line: this descriptor of
    // its own holds the lock for the document's whole life.
    inUse.emplace (getLogFile(), ScopedFlock::Mode::shared);
    setCurrentFileLogger (logger.get());

    if (! inUse->isLocked())
        logLine ("ERROR Could not mark the log file in use; another instance may delete it");

    logLine (juce::SystemStats::getOperatingSystemName());
    logLine (describeCpuAndMemory());
    logLine (describeSystem());
}

DocumentLog::~DocumentLog()
{
    setCurrentFileLogger (nullptr);
    inUse.reset(); // nothing writes to it any more: it is pruned like any other
    pruneLogFolder (getLogFile().getParentDirectory(), numLogFilesKept);
}

juce::File DocumentLog::getLogFile() const
{
    return logger->getLogFile();
}

juce::File DocumentLog::getLogFolder()
{
    return juce::FileLogger::getSystemLogFileFolder().getChildFile (logSubFolder);
}

juce::String DocumentLog::getWelcomeMessage()
{
    return juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString
         + "  ---  Build date: " + getBuildDate();
}

void DocumentLog::pruneLogFolder (const juce::File& folder, int filesToKeep)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false,
                                        juce::String (logFileRoot) + "*" + logFileSuffix);

    if (files.size() <= filesToKeep)
        return;

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() < b.getLastModificationTime(); });

    // A file that cannot be deleted simply stays, and so does one that cannot be
    // locked: a document of this or another process still writes it.
    for (int i = 0; i < files.size() - filesToKeep; ++i)
        if (const ScopedFlock unused (files.getReference (i), ScopedFlock::Mode::exclusive); unused.isLocked())
            files.getReference (i).deleteFile();
}
