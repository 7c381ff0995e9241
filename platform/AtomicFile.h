#pragma once
// Replaces a file's whole content so that a crash or a kill at any moment
// leaves either the old file or the new one on disk, never a cut-off mix: the
// new bytes go to a temporary file beside it, are flushed to disk, and the
// temporary file is then renamed over the old one.

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/FileStamp.h"

namespace plat {

class AtomicFile {
 public:
  // Called after the temporary file is complete and flushed, just before the
  // rename. Only tests set it, to stop or kill the process at that moment.
  using BeforeRenameHook =
      std::function<void(const std::filesystem::path& temporary, const std::filesystem::path& target)>;

  // Writes bytes as the new content of path. A symbolic link is followed and its
  // target replaced; the old file's permission bits (and owner, where allowed)
  // are kept. An existing file without any write permission bit counts as
  // read-only and is not replaced. Temporary files that killed writers left
  // beside it are removed. Returns false when nothing was replaced; the
  // old file is then untouched. written (when given) gets the new file's stamp.
  static bool Write(const std::filesystem::path& path, std::string_view bytes, FileStamp* written = nullptr);

  // Installs (or, with an empty function, removes) the hook for every write.
  static void SetBeforeRenameHook(BeforeRenameHook hook);
};

}  // namespace plat
