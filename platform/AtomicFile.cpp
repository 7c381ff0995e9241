#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <csignal>
#include <cerrno>
#include <mutex>
#include <string>

namespace plat {
namespace {

std::mutex gHookMutex;
AtomicFile::BeforeRenameHook gHook;
std::atomic<unsigned> gSerial{0};

AtomicFile::BeforeRenameHook CurrentHook() {
  std::lock_guard lock(gHookMutex);
  return gHook;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A rename is durable only once the folder's entry is on disk too.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Follows symbolic links so that the link stays and its target gets the bytes.
std::filesystem::path ResolveTarget(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const std::filesystem::path link = std::filesystem::read_symlink(target, ec);
    if (ec) return target;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

// A writer killed before its rename leaves its temporary file behind. Remove
// those whose process is gone; a live writer's file (ours included) stays.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& name) {
  const std::string prefix = "." + name + ".";
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (!file.starts_with(prefix) || !file.ends_with(".tmp")) continue;
    const std::string_view rest = std::string_view(file).substr(prefix.size());
    long long pid = 0;
    const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (err != std::errc() || end == rest.data() || *end != '.' || pid <= 0) continue;
    if (pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

}  // namespace

void AtomicFile::SetBeforeRenameHook(BeforeRenameHook hook) {
  std::lock_guard lock(gHookMutex);
  gHook = std::move(hook);
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, FileStamp* written) {
  const std::filesystem::path target = ResolveTarget(path);
  const std::filesystem::path folder = target.parent_path();

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return false;
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;  // read-only
  }

  // The temporary name starts with a dot so that folder listings skip it, and
  // carries the process id so that writers in different processes never meet.
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(gSerial.fetch_add(1)) + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = WriteAll(fd, bytes);
  if (ok && exists) {
    ::fchmod(fd, old.st_mode & 07777);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not permitted for an ordinary user on someone else's file: the new
      // file simply belongs to us, as any newly saved file would.
    }
  }
  ok = ok && ::fsync(fd) == 0;
  // The stamp now is the stamp after the rename: renaming changes neither the
  // inode nor the size nor the modification time.
  const FileStamp stamp = ok ? StampOfDescriptor(fd) : FileStamp{};
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }

  if (const BeforeRenameHook hook = CurrentHook()) hook(temporary, target);

  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  RemoveStaleTemporaries(folder, target.filename().string());
  if (written) *written = stamp;
  return true;
}

}  // namespace plat
