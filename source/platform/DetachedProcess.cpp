#include "platform/DetachedProcess.h"

#include "plugin/logging/Logging.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace
{
void writeError (int fd, int error)
{
    [[maybe_unused]] const auto written = ::write (fd, &error, sizeof (error));
}

bool reportFailure (const juce::StringArray& arguments, const juce::String& reason)
{
    logLine ("ERROR Could not start " + arguments.joinIntoString (" ").quoted() + ": " + reason);
    return false;
}

bool reportFailure (const juce::StringArray& arguments, int error)
{
    return reportFailure (arguments, std::strerror (error));
}
} // namespace

bool DetachedProcess::start (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return reportFailure (arguments, "no program named");

    // Made before forking: in a process with other threads the children may only make
    // async-signal-safe calls.
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.toRawUTF8()));

    argv.push_back (nullptr);

    // Closed by a successful exec; a failed one writes its errno into it first.
    int startReport[2] = {};

    if (::pipe2 (startReport, O_CLOEXEC) != 0)
        return reportFailure (arguments, errno);

    const auto nullDevice = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

    // Two forks: the middle process ends at once and is reaped here, and the program,
    // left without its parent, is adopted by the system, which reaps it when it ends.
    const auto middle = ::fork();

    if (middle == 0)
    {
        const auto program = ::fork();

        if (program == 0)
        {
            if (nullDevice >= 0)
                for (int stream = 0; stream <= 2; ++stream)
                    ::dup2 (nullDevice, stream);

            ::execvp (argv[0], argv.data());
            writeError (startReport[1], errno);
            ::_exit (127);
        }

        if (program < 0)
            writeError (startReport[1], errno);

        ::_exit (0);
    }

    const auto forkError = errno;
    ::close (startReport[1]);

    if (nullDevice >= 0)
        ::close (nullDevice);

    if (middle < 0)
    {
        ::close (startReport[0]);
        return reportFailure (arguments, forkError);
    }

    while (::waitpid (middle, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    int error = 0;
    ssize_t got = 0;

    while ((got = ::read (startReport[0], &error, sizeof (error))) < 0 && errno == EINTR)
    {
    }

    if (got < 0)
        error = errno;

    ::close (startReport[0]);

    if (got != 0)
        return reportFailure (arguments, error);

    return true;
}
