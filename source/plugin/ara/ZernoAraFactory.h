#pragma once

#include "platform/ara/PlugInEntry.h"

/** The plug-in's ARA factory: what it publishes to hosts and how it makes a
    ZernoDocumentController for each host document. One per process; message thread.
*/
namespace ZernoAraFactory
{
/** Factory "com.CorvaneRerer.Zerno.factory", API generations 3 to 5, notes as the only
    analysable content, archive "com.CorvaneRerer.Zerno.aradocumentarchive.1.0.2" (1.0.0
    and 1.0.1 read too), no playback transformations, no audio file chunks. */
ara::ARAFactoryConfiguration makeConfiguration();

const ara::PlugInEntry& getPlugInEntry();
} // namespace ZernoAraFactory
