/*
 * Checks, field by field, the factory configuration that the ARA plug-in entry gives a host. It
 * then binds a simulated host to that entry and checks three things: the document controller it
 * gets is the plug-in's own specialisation, storing an archive works, and only the listed
 * compatible archive identifiers restore.
 */
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

TEST (ZernoAraFactory, TheHostSeesTheConfiguredFactoryAndGetsThePlugInsController)
{
    const auto& entry = ZernoAraFactory::getPlugInEntry();
    const auto& configuration = entry.getFactoryConfiguration();
    // The prefix ends in a dot, so appending a version string gives a full archive identifier, as
    // the expectations below build them.
    const juce::String archive ("com.CorvaneRerer.Zerno.aradocumentarchive.");

    EXPECT_EQ (configuration.lowestSupportedApiGeneration, 3);
    EXPECT_EQ (configuration.highestSupportedApiGeneration, 5);
    EXPECT_EQ (configuration.factoryID, "com.CorvaneRerer.Zerno.factory");
    EXPECT_EQ (configuration.plugInName, "Zerno");
    EXPECT_EQ (configuration.manufacturerName, "Corvane Rerer");
    EXPECT_TRUE (configuration.informationURL.startsWith ("https://"));
    EXPECT_EQ (configuration.version, "1.2.01");
    EXPECT_EQ (configuration.documentArchiveID, archive + "1.0.2");
    EXPECT_EQ (configuration.compatibleDocumentArchiveIDs, juce::StringArray (archive + "1.0.0", archive + "1.0.1", archive + "1.0.2"));
    EXPECT_EQ (configuration.analyzeableContentTypes, std::vector<ara::ARAContentType> { ara::ARAContentType::notes });
    EXPECT_EQ (configuration.supportedPlaybackTransformationFlags, ara::noPlaybackTransformations);
    EXPECT_FALSE (configuration.supportsStoringAudioFileChunks);

    // A host gets the plug-in's own controller, which offers no processing algorithm and
    // reads back archives of the three identifiers, and no other.
    SimulatedAraHost host { entry };
    EXPECT_NE (ara::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<ZernoDocumentController> (
                   host.getDocumentController()),
               nullptr);
    EXPECT_EQ (host.getDocumentController()->getProcessingAlgorithmsCount(), 0);
    // The stored bytes stay in the host's archive. The loop below changes only the identifier the
    // restore is offered under.
    ASSERT_TRUE (host.storeArchive());

    for (const auto* version : { "1.0.0", "1.0.1", "1.0.2" })
    {
        host.archiveID = archive + version;
        EXPECT_TRUE (host.restoreArchive()) << version;
    }

    // These are the same bytes that restored above. They are refused only because the identifier
    // is outside the compatible list.
    host.archiveID = archive + "1.0.3";
    EXPECT_FALSE (host.restoreArchive());
}
