#pragma once
// Copies a picture of 0xffRRGGBB pixels to the part of a paint device being
// painted, at the same place: how a window hands the solid engine's picture
// on to the screen or to an image.

#include <cstdint>

#include "verify/mill/CVerifyWindow.h"

class QPaintDevice;

void PaintPixelsOn(QPaintDevice* device, const VerifyRect& region, const std::uint32_t* pixels, int width, int height,
                   int stride);
