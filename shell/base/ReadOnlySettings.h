#pragma once
// The machine settings once the program INI is no longer the running program's to write (a workspace was
// opened in its place, and the program is about to restart with it): read as before, every write kept
// back, so that the exit leaves the new file as it came.

#include "core/context/MachineSettingsReader.h"

class ReadOnlySettings final : public MachineSettingsReader {
public:
    explicit ReadOnlySettings(MachineSettingsReader& source) : source_(source) {}

    int GetInt(const std::string& section, const std::string& key, int fallback) override
    {
        return source_.GetInt(section, key, fallback);
    }
    double GetDouble(const std::string& section, const std::string& key, double fallback) override
    {
        return source_.GetDouble(section, key, fallback);
    }
    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) override
    {
        return source_.GetString(section, key, fallback);
    }
    bool WriteInt(const std::string&, const std::string&, int) override { return true; }
    bool WriteString(const std::string&, const std::string&, const std::string&) override { return true; }

private:
    MachineSettingsReader& source_;
};
