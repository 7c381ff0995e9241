// Arbitrary bytes as a shape file: reading never fails unsafely; a shape that reads has faces that
// name vertices of their own clump, writes back as text that reads again, and that text is
// stable; the clumps' boxes and picking index can be built and queried.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gfx/ClumpIndex.h"
#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Texture names are looked up through the shape path: keep it empty.
  static const bool ready = [] {
    gfx::shapePath().set("", gfx::ShapePath::Mode::Replace);
    return true;
  }();
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  gfx::ClumpPtr shape = gfx::parseShape(text, &error);
  if (!shape) {
    Check(!error.empty());
    return 0;
  }
  shape->forEach([](gfx::Clump& c) {
    for (int p = 1; p <= c.polygonCount(); ++p) {
      const gfx::Polygon& poly = c.polygon(p);
      Check(poly.vertices.size() >= 3);
      Check(poly.uvs.empty() || poly.uvs.size() == poly.vertices.size());
      for (int v : poly.vertices) Check(v >= 1 && v <= c.vertexCount());
    }
    c.bounds();
    c.worldBounds();
    gfx::ClumpIndex::Hit hit;
    c.index().intersect({0, 0, -1}, {0.01f, 0.02f, 1}, 0, 1e6f, hit);
  });
  const std::string once = gfx::formatShape(*shape);
  gfx::ClumpPtr again = gfx::parseShape(once, &error);
  Check(again != nullptr);
  Check(gfx::formatShape(*again) == once);
  return 0;
}
