/*
 * Keeps a most-recent-first list of paths in memory and mirrors it to numbered profile keys. Load
 * replaces the list, while Add and Remove change memory only, so a change lasts only once Save has
 * run.
 */
#include "shell/state/RecentFileList.h"

#include <algorithm>

#include "platform/Profile.h"

namespace {

constexpr const char* kSection = "Recent File List";

std::string Key(std::size_t n)
{
    return "File" + std::to_string(n + 1);
}

}  // namespace

void RecentFileList::Load(const plat::Profile& file)
{
    files_.clear();
    for (std::size_t n = 0; n < kSize; ++n) {
        const std::string path = file.GetString(kSection, Key(n), "");
        if (path.empty()) continue;
        if (std::find(files_.begin(), files_.end(), std::filesystem::path(path)) == files_.end()) files_.emplace_back(path);
    }
}

bool RecentFileList::Save(plat::Profile& file) const
{
    plat::ProfileBatch batch;
    for (std::size_t n = 0; n < kSize; ++n) {
        // Slots past the list's end are deleted, so a list that shrank from five entries to three
        // leaves no old File4 or File5.
        if (n < files_.size())
            batch.WriteString(kSection, Key(n), files_[n].string());
        else
            batch.DeleteKey(kSection, Key(n));
    }
    return file.Apply(batch);
}

void RecentFileList::Add(const std::filesystem::path& path)
{
    Remove(path);
    files_.insert(files_.begin(), path);
    if (files_.size() > kSize) files_.resize(kSize);
}

void RecentFileList::Remove(const std::filesystem::path& path)
{
    std::erase(files_, path);
}
