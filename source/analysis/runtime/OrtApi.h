#pragma once

// The project's own declarations of the ONNX Runtime C interface: no headers of the
// runtime exist here. Only the binding's sources include this file; the rest of the
// program sees the opaque types and OnnxRuntimeBinding / OnnxModelRunner.
//
// The API table is an array of function pointers indexed by fixed slot numbers (slots
// are only ever appended by the runtime). Every function here is a plain C call; most
// return an OrtStatus*, null meaning success, owned by the caller.

#include "analysis/runtime/OrtException.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

struct OrtApi;
struct OrtStatus;
struct OrtEnv;
struct OrtSession;
struct OrtSessionOptions;
struct OrtRunOptions;
struct OrtMemoryInfo;
struct OrtValue;
struct OrtTensorTypeAndShapeInfo;

/** What the library's one entry point, OrtGetApiBase, returns. Stable across releases. */
struct OrtApiBase
{
    const OrtApi* (*GetApi) (std::uint32_t version) noexcept;
    const char* (*GetVersionString)() noexcept;
};

using OrtGetApiBaseFunction = const OrtApiBase* (*) () noexcept;

namespace OrtC
{
constexpr std::uint32_t apiVersion = 13;
constexpr std::size_t lastSlotOfApiVersion = 224;

// Enum values (C enums are 4-byte ints on this ABI).
constexpr std::int32_t loggingLevelWarning = 2;
constexpr std::int32_t loggingLevelFatal = 4;
constexpr std::int32_t errorCodeFail = 1;
constexpr std::int32_t elementTypeFloat = 1;
constexpr std::int32_t graphOptimizationExtended = 2;
constexpr std::int32_t deviceAllocator = 0;
constexpr std::int32_t memTypeCpu = -1;
constexpr std::int32_t languageProjectionCpp = 1;

/** One function of the table: its slot number and C signature. */
template <std::size_t index, typename Signature>
struct Slot
{
    static_assert (index <= lastSlotOfApiVersion, "slot beyond the requested API version");
    static constexpr std::size_t slot = index;
    using Function = Signature*;
};

using Status = OrtStatus*;

using CreateStatus = Slot<0, Status (std::int32_t, const char*) noexcept>;
using GetErrorCode = Slot<1, std::int32_t (const OrtStatus*) noexcept>;
using GetErrorMessage = Slot<2, const char* (const OrtStatus*) noexcept>;
using CreateEnv = Slot<3, Status (std::int32_t, const char*, OrtEnv**) noexcept>;
using CreateSessionFromArray = Slot<8, Status (const OrtEnv*, const void*, std::size_t, const OrtSessionOptions*, OrtSession**) noexcept>;
using Run = Slot<9, Status (OrtSession*, const OrtRunOptions*, const char* const*, const OrtValue* const*, std::size_t,
                            const char* const*, std::size_t, OrtValue**) noexcept>;
using CreateSessionOptions = Slot<10, Status (OrtSessionOptions**) noexcept>;
using SetSessionGraphOptimizationLevel = Slot<23, Status (OrtSessionOptions*, std::int32_t) noexcept>;
using CreateRunOptions = Slot<39, Status (OrtRunOptions**) noexcept>;
using RunOptionsSetRunLogSeverityLevel = Slot<41, Status (OrtRunOptions*, std::int32_t) noexcept>;
using RunOptionsSetTerminate = Slot<46, Status (OrtRunOptions*) noexcept>;
using RunOptionsUnsetTerminate = Slot<47, Status (OrtRunOptions*) noexcept>;
using CreateTensorWithDataAsOrtValue = Slot<49, Status (const OrtMemoryInfo*, void*, std::size_t, const std::int64_t*, std::size_t,
                                                        std::int32_t, OrtValue**) noexcept>;
using GetTensorMutableData = Slot<51, Status (OrtValue*, void**) noexcept>;
using GetTensorElementType = Slot<60, Status (const OrtTensorTypeAndShapeInfo*, std::int32_t*) noexcept>;
using GetDimensionsCount = Slot<61, Status (const OrtTensorTypeAndShapeInfo*, std::size_t*) noexcept>;
using GetDimensions = Slot<62, Status (const OrtTensorTypeAndShapeInfo*, std::int64_t*, std::size_t) noexcept>;
using GetTensorTypeAndShape = Slot<65, Status (const OrtValue*, OrtTensorTypeAndShapeInfo**) noexcept>;
using CreateCpuMemoryInfo = Slot<69, Status (std::int32_t, std::int32_t, OrtMemoryInfo**) noexcept>;
using ReleaseEnv = Slot<92, void (OrtEnv*) noexcept>;
using ReleaseStatus = Slot<93, void (OrtStatus*) noexcept>;
using ReleaseMemoryInfo = Slot<94, void (OrtMemoryInfo*) noexcept>;
using ReleaseSession = Slot<95, void (OrtSession*) noexcept>;
using ReleaseValue = Slot<96, void (OrtValue*) noexcept>;
using ReleaseRunOptions = Slot<97, void (OrtRunOptions*) noexcept>;
using ReleaseTensorTypeAndShapeInfo = Slot<99, void (OrtTensorTypeAndShapeInfo*) noexcept>;
using ReleaseSessionOptions = Slot<100, void (OrtSessionOptions*) noexcept>;
using AddSessionConfigEntry = Slot<130, Status (OrtSessionOptions*, const char*, const char*) noexcept>;
using SetLanguageProjection = Slot<145, Status (const OrtEnv*, std::int32_t) noexcept>;
using AddRunConfigEntry = Slot<165, Status (OrtRunOptions*, const char*, const char*) noexcept>;

/** The table entry of a slot, as its typed function pointer. */
template <typename S>
typename S::Function function (const OrtApi& api) noexcept
{
    using Entry = void (*)();
    return reinterpret_cast<typename S::Function> (reinterpret_cast<const Entry*> (&api)[S::slot]);
}

template <typename S, typename... Args>
decltype (auto) call (const OrtApi& api, Args&&... args) noexcept
{
    return function<S> (api) (std::forward<Args> (args)...);
}

/** Turns a failed status into an Ort::Exception. The message and code are copied
    before the status is released: the message text belongs to the status.
*/
inline void check (const OrtApi& api, OrtStatus* status)
{
    if (status == nullptr)
        return;

    std::string message (call<GetErrorMessage> (api, status));
    const auto code = call<GetErrorCode> (api, status);
    call<ReleaseStatus> (api, status);
    throw Ort::Exception (message, code);
}

/** Releases a runtime object through its release slot. */
template <typename ReleaseSlot>
struct Releaser
{
    const OrtApi* api = nullptr;

    template <typename Object>
    void operator() (Object* object) const noexcept
    {
        call<ReleaseSlot> (*api, object);
    }
};

/** Sole ownership of a runtime object. */
template <typename Object, typename ReleaseSlot>
using Owned = std::unique_ptr<Object, Releaser<ReleaseSlot>>;

/** Calls a creating function whose last argument is the object's out-pointer and takes
    ownership of the result; a failed status throws with nothing created.
*/
template <typename Object, typename ReleaseSlot, typename CreateSlot, typename... Args>
Owned<Object, ReleaseSlot> create (const OrtApi& api, Args&&... args)
{
    Object* object = nullptr;
    auto* status = call<CreateSlot> (api, std::forward<Args> (args)..., &object);
    Owned<Object, ReleaseSlot> owned (object, Releaser<ReleaseSlot> { &api });
    check (api, status);
    return owned;
}
} // namespace OrtC
