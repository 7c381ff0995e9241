#pragma once
// The engine's project file: the record lines to run at every opening (the
// header file, named relative to the project's folder), the height field's
// resolution and the colours. Text, one "Key=Value" a line; ";" starts a
// comment, "[...]" lines and unknown keys are passed by; keys are read
// without regard to case.

#include <filesystem>
#include <optional>
#include <string>

#include "preview/SolidView.h"

namespace preview {

struct PreviewProject {
  static constexpr int kDefaultCells = 600;

  std::filesystem::path header;  // absolute
  int cells = kDefaultCells;     // along the stock's longer side, 16..4096
  SolidColours colours;

  // Nothing when the file cannot be read or names no header.
  static std::optional<PreviewProject> Read(const std::filesystem::path& file);
};

}  // namespace preview
