#include "platform/PrivateTempFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool PrivateTempFolder::isPrivateFolder (const juce::File& candidate)
{
    struct stat info {};

    // lstat: a symbolic link planted in its place is refused, not followed.
    if (candidate == juce::File() || ::lstat (candidate.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISDIR (info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

juce::File PrivateTempFolder::get()
{
    static PrivateTempFolder instance;
    return instance.getOrCreate();
}

juce::File PrivateTempFolder::getOrCreate()
{
    if (folder != juce::File() && folder.isDirectory() && isPrivateFolder (folder))
        return folder;

    folder = juce::File();

    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    base.createDirectory();

    // mkdtemp makes the folder with mode 0700 under a name no one can guess ahead.
    auto pattern = base.getChildFile ("zerno-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    const juce::File created (juce::String (pattern.c_str()));

    if (! isPrivateFolder (created))
        return {};

    folder = created;
    return folder;
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (folder != juce::File() && isPrivateFolder (folder))
        folder.deleteRecursively();
}
