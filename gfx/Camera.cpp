#include "gfx/Camera.h"

#include <cmath>

namespace gfx {

Camera::Camera(int width, int height)
{
    setViewport(0, 0, width, height);
}

void Camera::setViewport(int x, int y, int width, int height)
{
    viewport_ = {x, y, width > 0 ? width : 1, height > 0 ? height : 1};
    if (image_.width() != viewport_.width || image_.height() != viewport_.height)
        image_ = Raster(viewport_.width, viewport_.height);
}

void Camera::setPosition(Vec3 p)
{
    matrix_.setElement(3, 0, p.x);
    matrix_.setElement(3, 1, p.y);
    matrix_.setElement(3, 2, p.z);
}

void Camera::pointAt(Vec3 target)
{
    Vec3 pos = position();
    Vec3 z = target - pos;
    if (length(z) == 0) return;
    z = normalized(z);
    Vec3 upHint{0, 1, 0};
    if (std::fabs(z.y) > 0.9999f) upHint = {0, 0, z.y > 0 ? -1.0f : 1.0f};
    Vec3 x = normalized(cross(upHint, z));
    Vec3 y = cross(z, x);
    matrix_ = Matrix::fromAxes(x, y, z, pos);
}

void Camera::move(Vec3 delta)
{
    Vec3 d = matrix_.transformVector(delta);
    setPosition(position() + d);
}

Ray Camera::rayThroughPixel(Real x, Real y) const
{
    Real nx = 2 * x / Real(viewport_.width) - 1;   // -1 at the left edge
    Real ny = 1 - 2 * y / Real(viewport_.height);  // +1 at the top
    Vec3 local{-nx * viewX_, ny * viewY_, 1};
    return {matrix_.origin(), matrix_.transformVector(local)};
}

std::optional<Projection> Camera::project(Vec3 world) const
{
    auto inv = matrix_.inverse();
    if (!inv) return std::nullopt;
    Vec3 c = inv->transformPoint(world);
    if (c.z <= 0) return std::nullopt;
    Real nx = -(c.x / c.z) / viewX_;
    Real ny = (c.y / c.z) / viewY_;
    return Projection{(nx + 1) * 0.5f * Real(viewport_.width), (1 - ny) * 0.5f * Real(viewport_.height), c.z};
}

}  // namespace gfx
