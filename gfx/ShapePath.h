#pragma once
// The folders searched for shape files, textures and backdrops, and the lookup of a file name
// that ignores case and takes "\" as a folder separator ("Textures\Backdrop\sky.bmp").
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gfx {

// Finds `name` (relative, or absolute) below `folder`, matching each part of the name without
// regard to case. An empty folder means the current directory.
std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name);

class ShapePath {
public:
    enum class Mode { Replace = 1, Append = 3 };

    // `paths` may hold several folders separated by ';'.
    void set(const std::string& paths, Mode mode);
    // The folders joined by ';'.
    std::string get() const;
    std::vector<std::string> folders() const;
    // The first folder holding the file wins; a name that exists as given is taken as it is.
    std::optional<std::string> find(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> folders_;
};

// The process-wide search path used by shape reading and texture loading.
ShapePath& shapePath();

}  // namespace gfx
