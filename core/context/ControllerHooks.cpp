/*
 * Hooks that ignore the context and give a fixed answer.
 */
#include "core/context/ControllerHooks.h"

int HookReturnOne(MachineContext*) { return 1; }

int HookReturnZero(MachineContext*) { return 0; }
