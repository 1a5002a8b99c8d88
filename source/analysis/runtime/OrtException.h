#pragma once

#include <stdexcept>
#include <string>

namespace Ort
{
/** A failure reported by ONNX Runtime: the runtime's message and its error code
    (the runtime's OrtErrorCode; 1 is a generic failure).
*/
class Exception : public std::runtime_error
{
public:
    Exception (const std::string& message, int errorCode)
        : std::runtime_error (message), code (errorCode)
    {
    }

    int getErrorCode() const noexcept { return code; }

private:
    int code;
};
} // namespace Ort
