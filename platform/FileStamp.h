#pragma once
// What tells one version of a file from the next: a replaced file has a new
// inode, an edited one a new size or modification time (to the nanosecond).

#include <cstdint>
#include <filesystem>

namespace plat {

struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path (a missing or unreadable file: exists false).
FileStamp StampOfPath(const std::filesystem::path& path);

// The stamp of an open file.
FileStamp StampOfDescriptor(int fd);

}  // namespace plat
