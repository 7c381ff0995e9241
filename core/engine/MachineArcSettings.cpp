/*
 * Reads the settings afresh from the current machine context at each call, so a changed value
 * counts from the next call.
 */
#include "core/engine/MachineArcSettings.h"

#include "core/context/MachineContext.h"

ArcSettings MachineArcSettings()
{
    ArcSettings settings;
    if (const MachineContext* c = GetMachineContext()) {
        settings.minDist = c->minDist;
        settings.maxRadiiDif = c->maxArcRadiiDif;
        settings.warningsAreErrors = (c->flags.load() & kFlagWarningsAreErrors) != 0;
    }
    return settings;
}
