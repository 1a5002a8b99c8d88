/*
 * Builds the ARA factory configuration and one plug-in entry per process whose creation callback
 * makes a ZernoDocumentController for each host document. The configuration is built once, when
 * getPlugInEntry first runs, and every later call returns that same entry.
 */
#include "plugin/ara/ZernoAraFactory.h"

#include "plugin/ara/ZernoDocumentController.h"

namespace ZernoAraFactory
{
namespace
{
constexpr juce::uint32 notesOnlyMask = 1; // bit 0 of the framework's content-type table
}

ara::ARAFactoryConfiguration makeConfiguration()
{
    ara::ARAFactoryConfiguration configuration;
    configuration.lowestSupportedApiGeneration = 3;
    configuration.highestSupportedApiGeneration = 5;
    configuration.factoryID = "com.CorvaneRerer.Zerno.factory";
    configuration.plugInName = "Zerno";
    configuration.manufacturerName = "Corvane Rerer";
    configuration.informationURL = "https://corvanererer.example/zerno";
    configuration.version = "1.2.01";
    configuration.documentArchiveID = "com.CorvaneRerer.Zerno.aradocumentarchive.1.0.2";
    // The list also holds the current archive ID, so archives this build writes are read back
    // along with those of the two other IDs.
    configuration.compatibleDocumentArchiveIDs = juce::StringArray::fromLines ("com.CorvaneRerer.Zerno.aradocumentarchive.1.0.0\n"
                                                                               "com.CorvaneRerer.Zerno.aradocumentarchive.1.0.1\n"
                                                                               "com.CorvaneRerer.Zerno.aradocumentarchive.1.0.2");
    configuration.analyzeableContentTypes = ara::ARAFactoryConfiguration::contentTypesForMask (notesOnlyMask);
    configuration.supportedPlaybackTransformationFlags = ara::noPlaybackTransformations;
    configuration.supportsStoringAudioFileChunks = false;
    return configuration;
}

const ara::PlugInEntry& getPlugInEntry()
{
    // A function-local static is initialised once, and C++ makes that first initialisation
    // thread-safe.
    static const ara::PlugInEntry entry { makeConfiguration(),
                                          [] (const ara::PlugInEntry* plugInEntry, const ara::ARADocumentControllerHostInstance* instance)
                                          {
                                              // A host may ask before anything else of the framework ran.
                                              juce::MessageManager::getInstance();
                                              // The caller takes ownership of the new controller
                                              // through the unique_ptr.
                                              return std::make_unique<ZernoDocumentController> (plugInEntry, instance);
                                          } };
    return entry;
}
} // namespace ZernoAraFactory
