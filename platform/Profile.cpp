/*
 * Reads and changes INI files through one cached parse per path, shared by the Profiles on that
 * path. A read compares the file's stamp on disk with the cached one and parses again only when
 * they differ. A write collects its changes in a batch, applies them to a copy of the current
 * document, replaces the file and then publishes the copy as the new cache. Published documents
 * are never modified, so readers can go on using one after the locks are released. Locks are taken
 * in the order writeMutex, then stateMutex; readers need only the second.
 */
#include "platform/Profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <unordered_map>

#include "platform/AtomicFile.h"
#include "platform/FileStamp.h"
#include "platform/IniDocument.h"
#include "platform/NumberText.h"
#include "platform/Trace.h"

namespace plat {

struct Profile::Entry {
  std::filesystem::path path;
  std::mutex writeMutex;  // one writer at a time: read, change, replace
  std::mutex stateMutex;  // guards the fields below
  bool loaded = false;    // doc and stamp describe the file
  // A default stamp stands for a missing file, whose document is the empty one.
  FileStamp stamp;
  std::shared_ptr<const IniDocument> doc;
};

namespace {

const std::shared_ptr<const IniDocument>& EmptyDocument() {
  static const auto empty = std::make_shared<const IniDocument>();
  return empty;
}

// Function-local so that a shared library using profiles from a load-time
// constructor never sees the registry before it is built.
struct Registry {
  // Guards the map only; each Entry has its own locks for its contents.
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Profile::Entry>> entries;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Makes different spellings of a path share one Entry, such as "a/../b.ini" and "b.ini" from the
// same working directory. The work is lexical: symbolic links are not resolved, so a link and its
// target get separate entries.
std::filesystem::path RegistryKey(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::absolute(path, ec);
  if (ec) key = path;
  return key.lexically_normal();
}

std::shared_ptr<Profile::Entry> EntryFor(const std::filesystem::path& path) {
  const std::filesystem::path key = RegistryKey(path);
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto& entry = registry.entries[key.string()];
  if (!entry) {
    entry = std::make_shared<Profile::Entry>();
    entry->path = key;
  }
  return entry;
}

// Reads the file into entry; false when it exists but cannot be read whole.
bool Load(Profile::Entry& entry) {
  const int fd = ::open(entry.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file counts as an empty document, which lets the first write create it. Other
    // errors must fail, or a later write would replace settings that merely could not be read.
    if (errno != ENOENT && errno != ENOTDIR) return false;
    entry.doc = EmptyDocument();
    entry.stamp = FileStamp{};
    entry.loaded = true;
    return true;
  }
  // Taken from the open descriptor rather than the path, so the stamp belongs to the file being
  // read even if the path is replaced meanwhile.
  const FileStamp stamp = StampOfDescriptor(fd);
  bool ok = stamp.exists && stamp.size >= 0 && static_cast<std::uint64_t>(stamp.size) <= Profile::kMaxFileSize;
  std::string bytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(stamp.size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // A file that grows while we read it is being written in place by
    // someone; what we have is still a whole prefix up to its size then.
    bytes.resize(done);
    // A file that ended early is refused, since caching a truncated text would let the next write
    // drop the rest.
    ok = done == static_cast<std::size_t>(stamp.size);
  }
  ::close(fd);
  if (!ok) return false;
  entry.doc = std::make_shared<const IniDocument>(bytes);
  entry.stamp = stamp;
  entry.loaded = true;
  return true;
}

// The current document of the file, or null when it exists but is unreadable.
std::shared_ptr<const IniDocument> Current(Profile::Entry& entry) {
  // Taken outside the lock. If another thread loads a newer file in between, the mismatch merely
  // causes one more load, and Load records its own stamp.
  const FileStamp now = StampOfPath(entry.path);
  std::lock_guard lock(entry.stateMutex);
  if (entry.loaded && now == entry.stamp) return entry.doc;
  // Cleared first, so that after a failed load the next call tries the disk again instead of
  // trusting the old document.
  entry.loaded = false;
  if (!Load(entry)) return nullptr;
  return entry.doc;
}

}  // namespace

// ---------------------------------------------------------------------------

ProfileBatch& ProfileBatch::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The operation owns copies of its texts, so the caller's views need not outlive this call.
  ops_.push_back({OpKind::kWrite, std::string(section), std::string(key), std::string(value)});
  return *this;
}

ProfileBatch& ProfileBatch::WriteInt(std::string_view section, std::string_view key, long long value) {
  return WriteString(section, key, FormatInteger(value));
}

ProfileBatch& ProfileBatch::WriteDouble(std::string_view section, std::string_view key, double value) {
  return WriteString(section, key, FormatDouble(value));
}

ProfileBatch& ProfileBatch::DeleteKey(std::string_view section, std::string_view key) {
  ops_.push_back({OpKind::kDeleteKey, std::string(section), std::string(key), {}});
  return *this;
}

ProfileBatch& ProfileBatch::DeleteSection(std::string_view section) {
  ops_.push_back({OpKind::kDeleteSection, std::string(section), {}, {}});
  return *this;
}

// ---------------------------------------------------------------------------

Profile::Profile(const std::filesystem::path& file) : path_(file), entry_(EntryFor(file)) {}

void Profile::Forget(const std::filesystem::path& file) {
  const std::string key = RegistryKey(file).string();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Drops only the registry's share: earlier Profiles keep their Entry alive, and a Profile made
  // later gets a new one.
  registry.entries.erase(key);
}

std::shared_ptr<const IniDocument> Profile::Document() const {
  // Readers see an unreadable file as empty and so get their defaults. Apply calls Current
  // directly because it must tell the two apart.
  auto doc = Current(*entry_);
  return doc ? doc : EmptyDocument();
}

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
  // Holding doc keeps this parse alive while the found value is used, even if a writer publishes a
  // new one.
  const auto doc = Document();
  const auto value = doc->Find(section, key);
  return std::string(value ? *value : fallback);
}

int Profile::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const auto doc = Document();
  const auto value = doc->Find(section, key);
  if (!value || value->empty()) return fallback;
  // Base 10 stops at the "x", so "0x10" gives 0 here but 16 from GetLong. Values outside int are
  // clamped: with a 32-bit int, 3000000000 becomes 2147483647.
  const auto number = ScanInteger(*value, 10);
  if (!number) return 0;
  return static_cast<int>(std::clamp<long long>(*number, INT_MIN, INT_MAX));
}

long Profile::GetLong(std::string_view section, std::string_view key, long fallback) const {
  const auto doc = Document();
  const auto value = doc->Find(section, key);
  if (!value) return fallback;
  const auto number = ScanInteger(*value, 0);
  // An empty text has no digits and ends here too, so unlike GetInt this never turns bad text into
  // 0.
  if (!number) return fallback;
  return static_cast<long>(std::clamp<long long>(*number, LONG_MIN, LONG_MAX));
}

double Profile::GetDouble(std::string_view section, std::string_view key, double fallback) const {
  const auto doc = Document();
  const auto value = doc->Find(section, key);
  if (!value || value->empty()) return fallback;
  return ScanDouble(*value).value_or(0.0);
}

bool Profile::HasKey(std::string_view section, std::string_view key) const {
  // A key with an empty value counts as present, although GetInt and GetDouble return the fallback
  // for it.
  return Document()->Find(section, key).has_value();
}

std::vector<std::string> Profile::SectionNames() const { return Document()->SectionNames(); }

std::vector<std::string> Profile::KeyNames(std::string_view section) const { return Document()->KeyNames(section); }

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The single changes are batches of one, so all writing goes through Apply and its locking.
  return Apply(ProfileBatch().WriteString(section, key, value));
}

bool Profile::WriteInt(std::string_view section, std::string_view key, long long value) {
  return Apply(ProfileBatch().WriteInt(section, key, value));
}

bool Profile::WriteDouble(std::string_view section, std::string_view key, double value) {
  return Apply(ProfileBatch().WriteDouble(section, key, value));
}

bool Profile::DeleteKey(std::string_view section, std::string_view key) {
  return Apply(ProfileBatch().DeleteKey(section, key));
}

bool Profile::DeleteSection(std::string_view section) { return Apply(ProfileBatch().DeleteSection(section)); }

bool Profile::Apply(const ProfileBatch& batch) {
  Entry& entry = *entry_;
  // Held from reading to publishing, so that two writers sharing this Entry cannot start from the
  // same document and lose one another's change.
  std::lock_guard writing(entry.writeMutex);
  const auto current = Current(entry);
  if (!current) {  // never replace what we could not read
    tracef("Settings file %s could not be read; not written\n", entry.path.c_str());
    return false;
  }

  // Changes go to a private copy. If the second of two operations is refused, the copy is
  // discarded and the first never reaches the file or the readers.
  IniDocument doc = *current;
  bool changed = false;
  for (const ProfileBatch::Op& op : batch.ops_) {
    IniDocument::Change change = IniDocument::Change::kInvalid;
    switch (op.kind) {
      case ProfileBatch::OpKind::kWrite: change = doc.Set(op.section, op.key, op.value); break;
      case ProfileBatch::OpKind::kDeleteKey: change = doc.DeleteKey(op.section, op.key); break;
      case ProfileBatch::OpKind::kDeleteSection: change = doc.DeleteSection(op.section); break;
    }
    if (change == IniDocument::Change::kInvalid) return false;
    changed = changed || change == IniDocument::Change::kChanged;
  }
  // A batch that sets what is already there succeeds without touching the file.
  if (!changed) return true;

  FileStamp stamp;
  if (!AtomicFile::Write(entry.path, doc.Text(), &stamp)) {
    tracef("Settings file %s could not be written\n", entry.path.c_str());
    return false;
  }
  auto shared = std::make_shared<const IniDocument>(std::move(doc));
  // Locked only after the file is replaced, so readers do not wait for the disk write. Storing the
  // stamp of the written file lets the next read use this document without parsing it again.
  std::lock_guard state(entry.stateMutex);
  entry.doc = std::move(shared);
  entry.stamp = stamp;
  entry.loaded = true;
  return true;
}

}  // namespace plat
