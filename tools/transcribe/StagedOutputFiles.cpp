#include "StagedOutputFiles.h"

#include <cstdio>

juce::File StagedOutputFiles::stage (const juce::File& target)
{
    staged.push_back (std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile));
    return staged.back()->getFile();
}

bool StagedOutputFiles::commit()
{
    for (const auto& file : staged)
    {
        // rename() replaces a file in one step and refuses to replace a folder.
        const auto& target = file->getTargetFile();

        if (std::rename (file->getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            failedTarget = target;
            return false;
        }
    }

    return true;
}
