#pragma once
// SecurityTable: which commands an administrator forbids to ordinary users. A small open-addressing hash
// table from a 16-bit command id to one permission byte (1 allowed, 0 denied), plus the current mode. Commands
// not in the table are always allowed, and administrator mode (nonzero) allows everything.
//
// Stored as "Security.dat" in the data folder (little-endian, 12 + 3N bytes):
//   9 bytes "TVCSECv2\0", count N (1 byte), N ids (u16), N permission bytes, modulus (u16, 1 <= modulus < N).
// The slot order and the modulus are stored: a loaded table is used as it is, never hashed again.
//
//   SecurityTable t;
//   if (!t.Load(SecurityFilePath(dataFolder))) { t.Build(ids, n); t.SetAll(1); }
//   ...
//   t.Save(SecurityFilePath(dataFolder));   // writes only when something changed
//
// Only the user-interface thread uses a table.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

inline constexpr std::string_view kSecurityFileName = "Security.dat";
inline constexpr std::string_view kSecurityFactoryFileName = "Security.fib";
inline constexpr std::string_view kSecuritySavedFileName = "Security.DAB";
// A refused "Security.dat" is kept under this suffix before the exit save replaces it.
inline constexpr std::string_view kSecurityBadSuffix = ".bad";
// Message string shown when the table cannot be written.
inline constexpr std::uint32_t kSecuritySaveErrorString = 2158;

// The table file of a data folder.
std::filesystem::path SecurityFilePath(const std::filesystem::path& dataFolder);

class SecurityTable {
public:
    // Largest table the file can hold (its count is one byte).
    static constexpr int kMaxCount = 255;

    SecurityTable() = default;
    ~SecurityTable() { Free(); }
    SecurityTable(const SecurityTable&) = delete;
    SecurityTable& operator=(const SecurityTable&) = delete;

    void Free();

    // A new table of count slots holding the ids, every command denied; mode and changed stay. 0 when out of
    // memory (the table is then empty) or when count is outside 2..kMaxCount (a smaller table has no usable
    // modulus, a larger one cannot be stored; the table then stays as it was).
    int Build(const std::uint16_t* ids, int count);
    void SetAll(int allowed);
    std::uint16_t GetId(int slot) const;
    int Lookup(std::uint16_t id) const;   // the slot of the id, or -1
    int IsAllowed(std::uint16_t id) const;
    void SetAllowed(std::uint16_t id, int allowed);
    int CopyFrom(const SecurityTable& other);

    // 1 when a table was read. A file that exists but is refused leaves the table as it was, is copied to
    // path + ".bad" and noted in the trace.
    int Load(const std::filesystem::path& path);
    // Writes the file (through a temporary file and a rename) when the table changed. 1 on success or when
    // nothing needed writing; 0 after showing message 2158, with the table still marked changed.
    int Save(const std::filesystem::path& path);

    int Mode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    int Count() const { return count_; }
    std::uint16_t Modulus() const { return modulus_; }
    int Changed() const { return changed_; }
    // Permission byte of a slot (0 outside the table).
    std::uint8_t Permission(int slot) const;

private:
    int mode_ = 1;
    std::vector<std::uint16_t> ids_;
    int count_ = 0;
    std::uint16_t modulus_ = 0;
    std::vector<std::uint8_t> permissions_;
    int changed_ = 0;
};
