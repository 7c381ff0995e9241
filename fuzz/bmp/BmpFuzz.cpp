// Arbitrary bytes as a BMP file: decoding never reads or writes outside its buffers, refuses with a
// reason, or gives an image of the size the header declares within the limits.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "gfx/Raster.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto raster = gfx::decodeBmp(std::span(data, size), &error);
  if (!raster) {
    Check(!error.empty());
    return 0;
  }
  const long long w = raster->width(), h = raster->height();
  Check(w >= 1 && h >= 1 && w <= gfx::kMaxBmpSide && h <= gfx::kMaxBmpSide && w * h <= gfx::kMaxBmpPixels);
  Check(raster->pixels().size() == std::size_t(w * h));
  unsigned sum = 0;
  for (const gfx::Rgba& p : raster->pixels()) sum += p.r + p.g + p.b + p.a;
  Check(sum <= 4u * 255u * std::size_t(w * h));
  return 0;
}
