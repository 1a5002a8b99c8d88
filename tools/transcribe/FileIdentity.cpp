#include "FileIdentity.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
// As many links as the system follows in one path before it gives up (ELOOP).
constexpr int maxLinksFollowed = 40;

juce::File realFolder (const juce::File& folder)
{
    char resolved[PATH_MAX];
    return ::realpath (folder.getFullPathName().toRawUTF8(), resolved) != nullptr ? juce::File (juce::CharPointer_UTF8 (resolved))
                                                                                 : folder;
}
} // namespace

juce::File resolveLinks (const juce::File& path)
{
    auto file = path;

    // A link is followed even when what it names does not exist yet: writing creates it.
    for (int i = 0; i < maxLinksFollowed && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();

    return realFolder (file.getParentDirectory()).getChildFile (file.getFileName());
}

juce::StringArray findLinkLoop (const juce::File& path)
{
    struct stat info {};

    // The system's verdict: names alone miss a loop through a linked folder.
    if (::stat (path.getFullPathName().toRawUTF8(), &info) == 0 || errno != ELOOP)
        return {};

    juce::StringArray chain, linksMet;

    for (auto file = path; file.isSymbolicLink() && chain.size() <= maxLinksFollowed; file = file.getLinkedTarget())
    {
        // A link is named by its real folder, which a loop through a folder link repeats.
        const auto link = realFolder (file.getParentDirectory()).getChildFile (file.getFileName()).getFullPathName();
        chain.add (file.getFullPathName());

        if (linksMet.contains (link))
            break;

        linksMet.add (link);
    }

    return chain;
}

std::optional<FileIdentity> identify (const juce::File& path)
{
    struct stat info {};

    // The system follows the links itself, those of /proc/self/fd too.
    if (::stat (path.getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity { info.st_dev, info.st_ino, {} };

    const auto resolved = resolveLinks (path);

    if (::stat (resolved.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity { info.st_dev, info.st_ino, resolved.getFileName() };

    return std::nullopt;
}

bool isSpecialFile (const juce::File& path)
{
    struct stat info {};
    return ::stat (path.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode);
}
