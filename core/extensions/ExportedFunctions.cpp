// The exported functions over the process's machine context. Each one tolerates a program without a context
// (null, 0), since a module may call them from its own thread at any time.
#include "core/extensions/ExtensionApi.h"
#include "core/extensions/ExtensionModules.h"

#include <atomic>
#include <cstddef>
#include <mutex>

#include "core/context/MachineContext.h"

// GetInputStateStruct and GetOutputStateStruct cast the context's records to the C struct, so a
// layout that drifts apart must fail the build.
static_assert(sizeof(ExtIoRecord) == sizeof(IoSetRecord));
static_assert(offsetof(ExtIoRecord, valid) == offsetof(IoSetRecord, valid));

namespace {

// Atomic because a module may read the handle from its own thread while the shell sets it.
std::atomic<void*> g_mainWindow{nullptr};

// Builds the word by shifts, so bit n is number n on any byte order: bytes 01 80 00 00 give
// 0x00008001, numbers 0 and 15. The lock keeps the four bytes from one moment.
uint32_t FirstWord(MachineContext* context, const BitSet256& set)
{
    std::lock_guard<std::mutex> guard(context->ioLock);
    return static_cast<uint32_t>(set.bytes[0]) | static_cast<uint32_t>(set.bytes[1]) << 8 |
           static_cast<uint32_t>(set.bytes[2]) << 16 | static_cast<uint32_t>(set.bytes[3]) << 24;
}

}  // namespace

void SetMainWindowHandle(void* window) { g_mainWindow.store(window); }

extern "C" {

uint16_t GetAppVersion(void) { return 0x0100; }

uint32_t GetRawInputs(void)
{
    MachineContext* context = GetMachineContext();
    return context ? FirstWord(context, context->inputs.state) : 0;
}

uint32_t GetRawOutputs(void)
{
    MachineContext* context = GetMachineContext();
    return context ? FirstWord(context, context->outputs.state) : 0;
}

int32_t SetRawOutput(int32_t output, int32_t on)
{
    MachineContext* context = GetMachineContext();
    // The set holds 256 bits: a larger number would write past it.
    if (!context || output < 0 || output > 255) return 0;
    std::lock_guard<std::mutex> guard(context->ioLock);
    // Changes the state bit alone; the valid bit stays as it was.
    context->outputs.state.SetBit(output, on != 0);
    return 1;
}

int32_t GetADC(int32_t) { return 0; }
void* GetNMCritSection(void) { return nullptr; }
void* GetNMHandle(void) { return nullptr; }
void* GetNMIOCritSection(void) { return nullptr; }
int32_t AddDetailInfo(int32_t) { return 0; }

ExtIoRecord* GetInputStateStruct(void)
{
    MachineContext* context = GetMachineContext();
    // A pointer to the live record, not a copy: later changes show through it, and it must not
    // outlive the context.
    return context ? reinterpret_cast<ExtIoRecord*>(&context->inputs) : nullptr;
}

ExtIoRecord* GetOutputStateStruct(void)
{
    MachineContext* context = GetMachineContext();
    return context ? reinterpret_cast<ExtIoRecord*>(&context->outputs) : nullptr;
}

void* GetMainWindow(void) { return g_mainWindow.load(); }

int32_t GetTargetPosition(double* position)
{
    MachineContext* context = GetMachineContext();
    // The context is tested before its flags are read, and each refusal leaves position untouched.
    if (!context || !position || !(context->flags.load() & kFlagRunning)) return 0;
    return CopyMotionTarget(context, position);
}

void* GetControlPointer(void) { return GetMachineContext(); }

}  // extern "C"
