#pragma once
// Private-profile INI files: settings read and written by file path.
//
// Reading: section and key names match without regard to case and the first
// match wins; a missing file, section or key gives the caller's default.
// Numbers are read and written in the C locale whatever the process locale.
//
// Writing: a change rewrites only its own lines (comments, unknown keys and
// their order stay) and replaces the file atomically, so the file on disk is
// always either the old or the new one. A write that cannot be done returns
// false and leaves the file as it was; a file that exists but cannot be read is
// never overwritten.
//
// Each file is parsed once and shared by every Profile on the same path until
// it is written through here or replaced on disk by someone else (a new inode,
// size or modification time). Any thread may read and write; a read sees the
// old or the new file, never a mix.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class IniDocument;

// Several changes that reach the file as one update.
class ProfileBatch {
 public:
  ProfileBatch& WriteString(std::string_view section, std::string_view key, std::string_view value);
  ProfileBatch& WriteInt(std::string_view section, std::string_view key, long long value);
  ProfileBatch& WriteDouble(std::string_view section, std::string_view key, double value);
  ProfileBatch& DeleteKey(std::string_view section, std::string_view key);
  ProfileBatch& DeleteSection(std::string_view section);
  bool Empty() const { return ops_.empty(); }

 private:
  friend class Profile;
  enum class OpKind { kWrite, kDeleteKey, kDeleteSection };
  struct Op {
    OpKind kind;
    std::string section, key, value;
  };
  std::vector<Op> ops_;
};

class Profile {
 public:
  explicit Profile(const std::filesystem::path& file);

  const std::filesystem::path& Path() const { return path_; }

  // The text, trimmed of surrounding blanks and one pair of quotes.
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  // Decimal; the fallback when the key is missing or empty, 0 when its text is
  // not a number, the leading number of a text like "12abc".
  int GetInt(std::string_view section, std::string_view key, int fallback) const;
  // As "%li" reads it: "0x10" is 16, "010" is 8; the fallback when the key is
  // missing or its text is not a number.
  long GetLong(std::string_view section, std::string_view key, long fallback) const;
  // The fallback when the key is missing or empty, 0 when it is not a number.
  double GetDouble(std::string_view section, std::string_view key, double fallback) const;
  bool HasKey(std::string_view section, std::string_view key) const;

  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInt(std::string_view section, std::string_view key, long long value);  // "%d"
  bool WriteDouble(std::string_view section, std::string_view key, double value);  // "%g"
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);
  // All or nothing: false (and the file unchanged) when any change is refused.
  bool Apply(const ProfileBatch& batch);

  // Drops the cached parse of path, for a file deleted for good. Profiles made
  // before keep working; their reads simply check the disk again.
  static void Forget(const std::filesystem::path& file);

  // Files larger than this are not read (and so never rewritten).
  static constexpr std::size_t kMaxFileSize = 16u << 20;

  struct Entry;  // the shared state of one path

 private:
  std::shared_ptr<const IniDocument> Document() const;

  std::filesystem::path path_;
  std::shared_ptr<Entry> entry_;
};

}  // namespace plat
