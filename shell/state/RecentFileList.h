#pragma once
// The File menu's list of recently used program files: eight at most, the latest first, each once.
// Kept in the program INI as "Recent File List"/"File1" ... "File8".
//
//   RecentFileList list;  list.Load(profile);
//   list.Add("/home/u/part.nc");  list.Save(profile);

#include <filesystem>
#include <string>
#include <vector>

namespace plat {
class Profile;
}

class RecentFileList {
public:
    static constexpr std::size_t kSize = 8;

    void Load(const plat::Profile& file);
    bool Save(plat::Profile& file) const;
    // To the front (moved there when listed already).
    void Add(const std::filesystem::path& path);
    void Remove(const std::filesystem::path& path);
    const std::vector<std::filesystem::path>& Files() const { return files_; }

private:
    std::vector<std::filesystem::path> files_;
};
