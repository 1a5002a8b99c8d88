/*
 * Checks an output path in a fixed order and returns the first problem found. It looks for a link
 * loop, then a folder; a special file needs only its own write access, and anything else needs its
 * resolved folder and, if present, its target.
 */
#include "FileChecks.h"

#include "FileIdentity.h"
#include "SystemError.h"

#include <cerrno>
#include <unistd.h>

juce::String findOutputProblem (const juce::File& output)
{
    const auto name = output.getFullPathName();

    // Written, the last link of a loop would be replaced by a file.
    if (const auto loop = findLinkLoop (output); ! loop.isEmpty())
        return "cannot write " + name + ": its links lead round in a loop (" + loop.joinIntoString (" -> ") + ")";

    if (output.isDirectory())
        return "cannot write " + name + ": it is a folder";

    // Asks the system whether this process may write the file, and takes the reason from errno
    // when it may not.
    const auto writeAccessProblem = [&name] (const juce::File& file) -> juce::String
    {
        if (::access (file.getFullPathName().toRawUTF8(), W_OK) == 0)
            return {};

        return "cannot write " + name + ": " + describeSystemError (errno);
    };

    // A device or a FIFO is written into: its folder is not written.
    if (isSpecialFile (output))
        return writeAccessProblem (output);

    // The file actually written is where the links lead, so that file's folder is the one checked.
    const auto target = resolveLinks (output);
    const auto folder = target.getParentDirectory();

    if (folder.existsAsFile())
        return "cannot write " + name + ": " + folder.getFullPathName() + " is not a folder";

    if (! folder.isDirectory())
        return "cannot write " + name + ": the folder " + folder.getFullPathName() + " does not exist";

    // Creating or replacing the file needs write access to its folder.
    if (const auto problem = writeAccessProblem (folder); problem.isNotEmpty())
        return problem;

    // An existing target must itself be writable, while a missing one will be created.
    return target.exists() ? writeAccessProblem (target) : juce::String();
}
