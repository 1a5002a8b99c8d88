#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** The file a path ends up naming once every symbolic link on the way is followed; a
    path to nothing names the file its resolved folder would hold under its name.
*/
juce::File resolveLinks (const juce::File& path);

/** The links met from a path on when the system finds that they lead round in a loop
    (ELOOP), up to the first one that names a link met before, which comes last
    ("a -> b -> a", or "x -> d/x" when d links to x's own folder); empty when they end
    at something or at nothing. */
juce::StringArray findLinkLoop (const juce::File& path);

/** Which file a path names, so that two paths naming one file compare equal however
    they are spelt: its device and inode, or, for a file that does not exist yet, its
    resolved folder's device and inode and its name.
*/
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    juce::String nameInFolder; // empty when the file exists

    bool operator== (const FileIdentity&) const = default;
};

/** The identity of a path, or nothing when neither it nor its folder exists. */
std::optional<FileIdentity> identify (const juce::File& path);

/** True for a path to something other than a regular file or a folder that exists
    (a device, a FIFO): it is written into, never replaced. */
bool isSpecialFile (const juce::File& path);
