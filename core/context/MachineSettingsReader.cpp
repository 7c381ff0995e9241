/*
 * Passes setting reads and writes to the reader attached to the context; with none attached, reads
 * return the caller's fallback and writes return false.
 */
#include "core/context/MachineSettingsReader.h"

#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"

int ReadSettingInt(MachineContext* context, const char* section, const char* key, int fallback) {
    return context->settings ? context->settings->GetInt(section, key, fallback) : fallback;
}

double ReadSettingDouble(MachineContext* context, const char* section, const char* key, double fallback) {
    return context->settings ? context->settings->GetDouble(section, key, fallback) : fallback;
}

std::string ReadSettingString(MachineContext* context, const char* section, const char* key,
                              const std::string& fallback) {
    return context->settings ? context->settings->GetString(section, key, fallback) : fallback;
}

bool WriteSettingInt(MachineContext* context, const char* section, const char* key, int value) {
    return context->settings ? context->settings->WriteInt(section, key, value) : false;
}

bool WriteSettingString(MachineContext* context, const char* section, const char* key, const std::string& value) {
    return context->settings ? context->settings->WriteString(section, key, value) : false;
}

// Without a reader the default goes through the same clamp, so this can be called before settings
// are attached. The tolerance belongs to the process, not to the context, so the last call wins
// for all contexts.
void LoadGeometryTolerance(MachineContext* context) {
    SetTolerance(ClampTolerance(ReadSettingDouble(context, "Settings", "Tolerance", kDefaultTolerance)));
    SetToleranceFactor(kNearZeroFactor);
}
