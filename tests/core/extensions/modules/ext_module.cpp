// A test extension module, built in several variants from this one source. Each variant reports what it
// sees through ExtensionTestLog, which the test program exports.
#include <stdexcept>

#include "core/extensions/ExtensionApi.h"

extern "C" void ExtensionTestLog(const char* what, const void* first, const void* second);

#if defined(EXT_VARIANT_probe)
// Reads the machine through the exports; sets output 9 when input 3 is on; stays loaded.
extern "C" int32_t InitExtEx(void* instance, int32_t reserved)
{
    ExtIoRecord* inputs = GetInputStateStruct();
    if (inputs && (inputs->state[0] & 0x8)) SetRawOutput(9, 1);
    ExtensionTestLog(reserved == 0 && instance ? "probe init" : "probe init: bad arguments", GetControlPointer(),
                     inputs);
    return 0;
}
extern "C" void ExitExt(void) { ExtensionTestLog("probe exit", GetControlPointer(), nullptr); }

#elif defined(EXT_VARIANT_refuse)
extern "C" int32_t InitExtEx(void*, int32_t)
{
    ExtensionTestLog("refuse init", nullptr, nullptr);
    return 1;
}
extern "C" void ExitExt(void) { ExtensionTestLog("refuse exit", nullptr, nullptr); }

#elif defined(EXT_VARIANT_plain)
// Only the older entry point: InitExt is called instead.
extern "C" int32_t InitExt(void)
{
    ExtensionTestLog("plain init", nullptr, nullptr);
    return 0;
}
extern "C" void ExitExt(void) { ExtensionTestLog("plain exit", nullptr, nullptr); }

#elif defined(EXT_VARIANT_throw)
extern "C" int32_t InitExtEx(void*, int32_t)
{
    ExtensionTestLog("throw init", nullptr, nullptr);
    throw std::runtime_error("module failed to start");
}
extern "C" void ExitExt(void) { ExtensionTestLog("throw exit", nullptr, nullptr); }

#elif defined(EXT_VARIANT_none)
// No entry point at all.
extern "C" void ExitExt(void) { ExtensionTestLog("none exit", nullptr, nullptr); }

#else
#error "no variant"
#endif
