#pragma once

#include <cstddef>
#include <cstdint>

// libFuzzer looks these up by name; declared once here, so that each fuzzer's definition
// has its prototype.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
