#pragma once
// A named raster put on polygons. Textures are loaded once by name through the shape path and
// shared by every polygon that names them.
#include "gfx/Raster.h"

#include <memory>
#include <string>

namespace gfx {

class Texture {
public:
    Texture(std::string name, Raster raster) : name_(std::move(name)), raster_(std::move(raster)) {}

    const std::string& name() const { return name_; }
    const Raster& raster() const { return raster_; }

    // Loads a BMP found through the shape path (case ignored, "\" accepted); textures already
    // loaded under the same name (case ignored) are shared. Null when missing or unreadable.
    static std::shared_ptr<Texture> load(const std::string& name);
    // Forgets the shared textures (after the shape path changed, or in tests).
    static void clearCache();

private:
    std::string name_;
    Raster raster_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace gfx
