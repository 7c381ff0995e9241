#pragma once
// A small file-backed key store: the machine-wide settings that other programs and services keep
// under a key path ("System\CurrentControlSet\Services\TVCPort\Parameters") with named values.
//
// One INI file; each key path is a section, each value a line "name=number". Key paths and value
// names match without regard to case. Writes go through Profile, so the file is replaced atomically.
//
//   plat::KeyStore store(commonData / "Korvanta" / "MachineKeys.ini");
//   if (auto port = store.ReadDword(kPortKey, "IoPortAddress")) use(*port);

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace plat {

class KeyStore {
public:
    explicit KeyStore(std::filesystem::path file);

    const std::filesystem::path& Path() const { return file_; }

    // True when the key path exists (it has at least one value).
    bool HasKey(std::string_view key) const;
    // The value as a 32-bit unsigned number (decimal, or hexadecimal after "0x"); none when the file,
    // key or value is missing or the text is not such a number.
    std::optional<std::uint32_t> ReadDword(std::string_view key, std::string_view name) const;
    // False when the file cannot be written; the file is then unchanged.
    bool WriteDword(std::string_view key, std::string_view name, std::uint32_t value);

private:
    std::filesystem::path file_;
};

}  // namespace plat
