/*
 * Gathers every write to std::cout into one string under its mutex: overflow adds single
 * characters, xsputn adds runs, and sync hands the whole string to logLine and starts a new one.
 */
#include "plugin/logging/dbg_stream_for_cout.h"

#include "plugin/logging/Logging.h"

namespace
{
dbg_stream_for_cout processInstance;
} // namespace

dbg_stream_for_cout& dbg_stream_for_cout::getInstance()
{
    return processInstance;
}

dbg_stream_for_cout::int_type dbg_stream_for_cout::overflow (int_type character)
{
    // An eof here only asks for room in a buffer that has no put area, so nothing is added;
    // not_eof reports success.
    if (traits_type::eq_int_type (character, traits_type::eof()))
        return traits_type::not_eof (character);

    const std::scoped_lock guard (lock);
    collected.push_back (traits_type::to_char_type (character));
    return character;
}

std::streamsize dbg_stream_for_cout::xsputn (const char_type* text, std::streamsize count)
{
    const std::scoped_lock guard (lock);
    collected.append (text, static_cast<size_t> (count));
    return count;
}

int dbg_stream_for_cout::sync()
{
    if (isWritingLogLineOnThisThread())
        return 0;

    std::string text;

    {
        const std::scoped_lock guard (lock);
        // The swap empties the buffer and takes its text in one step.
        text.swap (collected);
    }

    // Outside the buffer's lock: logLine takes the logger's lock.
    logLine (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    return 0;
}
