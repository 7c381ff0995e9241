// The one place the machine context reads and writes its settings. The configuration reader fills it
// from the program INI; a context without a reader runs on the defaults its callers give.
#pragma once

#include <string>

namespace plat {
class Profile;
}

class MachineSettingsReader {
public:
    virtual ~MachineSettingsReader() = default;
    virtual int GetInt(const std::string& section, const std::string& key, int fallback) = 0;
    virtual double GetDouble(const std::string& section, const std::string& key, double fallback) = 0;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& fallback) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& key, int value) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
    // The INI file behind the reader, for writers that change several keys as one update; null when
    // the settings do not live in a file.
    virtual plat::Profile* File() { return nullptr; }
};

// Reads through the context's reader, or give the fallback when it has none.
struct MachineContext;
int ReadSettingInt(MachineContext* context, const char* section, const char* key, int fallback);
double ReadSettingDouble(MachineContext* context, const char* section, const char* key, double fallback);
std::string ReadSettingString(MachineContext* context, const char* section, const char* key,
                              const std::string& fallback);
bool WriteSettingInt(MachineContext* context, const char* section, const char* key, int value);
bool WriteSettingString(MachineContext* context, const char* section, const char* key, const std::string& value);

// The geometry tolerance of the process from the context's settings: "Settings"/"Tolerance" (default 0.0003,
// clamped to 0.000001 .. 0.005), and the near-zero threshold ten times it. Every program that runs the engine
// (the control programs, ncrun) sets it through this one routine before the machine is set up.
void LoadGeometryTolerance(MachineContext* context);
