#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

/** Points HOME at a fresh folder for the rest of the process and removes the folder when
    the process ends, however it ends. libFuzzer leaves through _Exit after a crash, a
    timeout or an interrupt, which runs no destructor; so a watcher process, forked while
    this one has no other threads yet, waits for the end of a pipe that only this process
    holds open, and removes the folder then. */
class ProcessHome
{
public:
    ProcessHome()
    {
        char pattern[] = "/tmp/zerno-fuzz-home-XXXXXX";
        int ends[2] = { -1, -1 };
        const auto* folder = ::mkdtemp (pattern);

        if (folder == nullptr || ::pipe (ends) != 0)
        {
            std::perror ("no temporary home");
            std::abort();
        }

        if (::fork() == 0)
        {
            ::close (ends[1]);
            removeAfterParent (ends[0], folder);
        }

        ::close (ends[0]);
        ::fcntl (ends[1], F_SETFD, FD_CLOEXEC);
        ::setenv ("HOME", folder, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ProcessHome (const ProcessHome&) = delete;
    ProcessHome& operator= (const ProcessHome&) = delete;

private:
    [[noreturn]] static void removeAfterParent (int parentEnd, const char* folder)
    {
        // An interrupt reaches the whole process group; the watcher stays to clean up.
        for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
            std::signal (signal, SIG_IGN);

        // Holds none of the caller's streams open after the fuzzer is gone.
        const auto null = ::open ("/dev/null", O_RDWR);

        for (const auto stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
            ::dup2 (null, stream);

        char byte = 0;

        while (::read (parentEnd, &byte, 1) != 0 && errno == EINTR)
        {
        }

        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
        ::_exit (0);
    }
};
