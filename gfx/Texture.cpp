/*
 * Loads textures by name and shares those still in use. The cache holds weak pointers, so it keeps
 * no texture alive, and a name whose texture has gone is read again.
 */
#include "gfx/Texture.h"

#include "gfx/Engine.h"
#include "gfx/ShapePath.h"

#include <cctype>
#include <map>
#include <mutex>

namespace gfx {

namespace {
std::mutex cacheMutex;
std::map<std::string, std::weak_ptr<Texture>>& cache()
{
    // Never destroyed: an engine closed by another static's destructor at exit still clears it.
    static auto* c = new std::map<std::string, std::weak_ptr<Texture>>;
    return *c;
}
}  // namespace

std::shared_ptr<Texture> Texture::load(const std::string& name)
{
    // "Textures\Sky.BMP" and "textures/sky.bmp" share one key; a shared texture keeps the name it
    // was first loaded with.
    std::string key;
    for (char c : name) key += c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache().find(key); it != cache().end())
            if (auto hit = it->second.lock()) return hit;
    }
    auto path = shapePath().find(name);
    if (!path) {
        setLastError(kErrorFileNotFound);
        return nullptr;
    }
    auto raster = readBmpFile(*path);
    if (!raster) return nullptr;  // the reader recorded why
    auto tex = std::make_shared<Texture>(name, std::move(*raster));
    // Locked anew, as the file was read without the lock so that other loads need not wait.
    std::lock_guard lock(cacheMutex);
    cache()[key] = tex;
    return tex;
}

void Texture::clearCache()
{
    std::lock_guard lock(cacheMutex);
    cache().clear();
}

}  // namespace gfx
