// Machine settings read from and written to a program INI file.
#pragma once

#include <filesystem>

#include "core/context/MachineSettingsReader.h"
#include "platform/Profile.h"

// Answers the settings interface from one program INI file: each read and write goes straight to
// the profile_ object opened on that file, so a caller written against MachineSettingsReader needs
// no knowledge of where the values are kept. The fallback is handed down with each read, and the
// result of a write comes back unchanged. File() lends the profile itself; the pointer is valid as
// long as this reader lives.
class ProfileSettingsReader final : public MachineSettingsReader {
public:
    explicit ProfileSettingsReader(const std::filesystem::path& file) : profile_(file) {}

    int GetInt(const std::string& section, const std::string& key, int fallback) override {
        return profile_.GetInt(section, key, fallback);
    }
    double GetDouble(const std::string& section, const std::string& key, double fallback) override {
        return profile_.GetDouble(section, key, fallback);
    }
    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) override {
        return profile_.GetString(section, key, fallback);
    }
    bool WriteInt(const std::string& section, const std::string& key, int value) override {
        return profile_.WriteInt(section, key, value);
    }
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override {
        return profile_.WriteString(section, key, value);
    }
    plat::Profile* File() override { return &profile_; }

private:
    plat::Profile profile_;
};
