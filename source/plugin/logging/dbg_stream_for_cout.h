#pragma once

#include <mutex>
#include <streambuf>
#include <string>

/** The stream buffer standard output is pointed at while a document log is open:
    text written to std::cout is collected and, on every flush, sent to logLine as
    one message.

    It keeps no put area of its own on purpose, so every character reaches overflow
    or xsputn and is appended under the lock: analysis threads may write std::cout
    while another thread flushes it.
*/
class dbg_stream_for_cout final : public std::streambuf
{
public:
    dbg_stream_for_cout() = default;

    /** The one instance of the process, made when the module loads. */
    static dbg_stream_for_cout& getInstance();

protected:
    int_type overflow (int_type character) override;
    std::streamsize xsputn (const char_type* text, std::streamsize count) override;

    /** Sends the text collected since the last flush to logLine (an empty line
        when nothing was written) and empties the buffer. A flush caused by a line
        being logged on this thread keeps its text for the next flush.
        Any thread but the audio thread. */
    int sync() override;

private:
    std::mutex lock;
    std::string collected;

    dbg_stream_for_cout (const dbg_stream_for_cout&) = delete;
    dbg_stream_for_cout& operator= (const dbg_stream_for_cout&) = delete;
};
