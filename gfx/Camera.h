#pragma once
// A camera: a placement (its matrix maps camera space to the world), a viewport of pixels, a view
// window, near and far clipping, a backdrop and a background colour, and the image it is drawn
// into. The camera looks along its own +z axis with +y up; on the image +y is up and +x is to the
// left, so that a right-handed scene is not mirrored.
//
// Every live camera is known to the layer (forAll), so that a function can be applied to all of
// them, for instance to invalidate every view after the scene changed.
#include "gfx/Matrix.h"
#include "gfx/Raster.h"

#include <functional>
#include <memory>
#include <optional>

namespace gfx {

struct Viewport {
    int x = 0, y = 0, width = 1, height = 1;
};

// A ray from a camera: point = origin + t * direction, where t is the depth along the camera's
// view axis (the direction has a z component of 1 in camera space).
struct Ray {
    Vec3 origin, direction;
};

// A world point seen by a camera: pixel coordinates within the viewport (pixel i covers [i, i + 1)),
// and the depth along the view axis.
struct Projection {
    Real x = 0, y = 0, depth = 0;
};

// The largest viewport width or height; larger requests fail as out of memory.
inline constexpr int kMaxCameraSide = 16384;

class Camera {
public:
    // Sizes below 1 are taken as 1. Throws std::bad_alloc when the image cannot be had; create()
    // reports that instead.
    Camera(int width = 100, int height = 100);
    Camera(const Camera& other);
    Camera& operator=(const Camera& other);
    ~Camera();

    // Null when the sizes are below 1 (last error kErrorBadValue) or the image cannot be
    // allocated (kErrorOutOfMemory).
    static std::unique_ptr<Camera> create(int width, int height);
    // Applies `visit` to every live camera in the order they were made. The visitor may make
    // cameras (they are not visited) but must not destroy any.
    static void forAll(const std::function<void(Camera&)>& visit);

    const Viewport& viewport() const { return viewport_; }
    // The image follows the viewport's size. False (the camera unchanged, the last error
    // recorded) for sizes below 1 or beyond kMaxCameraSide, or when the image cannot be had.
    bool setViewport(int x, int y, int width, int height);
    // Half the width and height of the view at unit distance in front of the camera.
    Real viewWindowX() const { return viewX_; }
    Real viewWindowY() const { return viewY_; }
    void setViewWindow(Real x, Real y) { viewX_ = x; viewY_ = y; }
    Real nearClip() const { return near_; }
    Real farClip() const { return far_; }
    void setNearClip(Real d) { near_ = d; }
    void setFarClip(Real d) { far_ = d; }

    // Placement.
    const Matrix& matrix() const { return matrix_; }
    void setMatrix(const Matrix& m) { matrix_ = m; }
    void transform(const Matrix& m, Combine mode) { matrix_.combine(m, mode); }
    Vec3 position() const { return matrix_.origin(); }
    void setPosition(Vec3 p);
    // Turns the camera to look at a point, keeping the world's +y up (or +z when looking
    // straight up or down).
    void pointAt(Vec3 target);
    Vec3 right() const { return normalized(matrix_.row(0)); }  // camera +x
    Vec3 up() const { return normalized(matrix_.row(1)); }
    Vec3 at() const { return normalized(matrix_.row(2)); }
    // Moves the camera along its own axes (z forward).
    void move(Vec3 delta);

    // Backdrop and background.
    const std::shared_ptr<Raster>& backdrop() const { return backdrop_; }
    void setBackdrop(std::shared_ptr<Raster> r) { backdrop_ = std::move(r); }
    // The backdrop's top-left corner, in pixels from the viewport's top-left corner.
    int backdropOffsetX() const { return backdropX_; }
    int backdropOffsetY() const { return backdropY_; }
    void setBackdropOffset(int x, int y) { backdropX_ = x; backdropY_ = y; }
    // The part of the viewport (same frame as the offset) outside which the backdrop is cut
    // off; without one the backdrop may cover the whole viewport.
    const std::optional<Viewport>& backdropViewport() const { return backdropViewport_; }
    void setBackdropViewport(int x, int y, int width, int height);
    void clearBackdropViewport() { backdropViewport_.reset(); }
    Color background() const { return background_; }
    void setBackground(Color c) { background_ = c; }

    // The image the camera is drawn into (viewport sized, filled by a renderer).
    Raster& image() { return image_; }
    const Raster& image() const { return image_; }
    // Fills the image with the background and the backdrop: the picture before the scene.
    void clear();
    // A camera is invalid while its image no longer shows the scene (made invalid on request, on
    // a viewport change and when made); renderers make it valid when they draw it.
    void invalidate() { valid_ = false; }
    void validate() { valid_ = true; }
    bool isValid() const { return valid_; }

    // The ray through the centre of pixel (x, y) of the viewport, in world space.
    Ray rayThroughPixel(Real x, Real y) const;
    Ray rayThroughPixelCentre(int x, int y) const { return rayThroughPixel(Real(x) + 0.5f, Real(y) + 0.5f); }
    // Null for points at or behind the camera's plane.
    std::optional<Projection> project(Vec3 world) const;

private:
    Viewport viewport_;
    Real viewX_ = 0.5f, viewY_ = 0.5f;
    Real near_ = 0.01f, far_ = 1000.0f;
    Matrix matrix_;
    std::shared_ptr<Raster> backdrop_;
    int backdropX_ = 0, backdropY_ = 0;
    std::optional<Viewport> backdropViewport_;
    Color background_{0, 0, 0};
    Raster image_;
    bool valid_ = false;
};

}  // namespace gfx
