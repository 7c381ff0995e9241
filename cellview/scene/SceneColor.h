#pragma once
// Colour values of the settings (red in the low byte, then green and blue) as the scene's colours, and the
// degree the scene's angles are measured in.
#include "gfx/Vec3.h"

inline gfx::Color SceneColor(int value)
{
    return {gfx::Real(value & 0xFF) / 255.0f, gfx::Real((value >> 8) & 0xFF) / 255.0f,
            gfx::Real((value >> 16) & 0xFF) / 255.0f};
}

inline constexpr double kSceneRadiansPerDegree = 0.0174532;
