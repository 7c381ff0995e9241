#include "core/context/ControllerHooks.h"

#include "core/context/MachineContext.h"

int HookReturnOne(MachineContext*) { return 1; }

int HookReturnZero(MachineContext*) { return 0; }

int HookHomedFromFlag(MachineContext* context) {
    return (context->flags.load() & kFlagHomed) ? 1 : 0;
}
