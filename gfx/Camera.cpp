/*
 * Converts between world points and picture pixels, and fills a camera's image with its background
 * and backdrop. Position and axes share one matrix, with the position in row 3: pointAt and move
 * rewrite it, while rayThroughPixel and project use it in opposite directions. Cameras are listed
 * by address from construction to destruction, which is how forAll reaches them.
 */
#include "gfx/Camera.h"

#include "gfx/Engine.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace gfx {

namespace {

// Live cameras in the order they were made. Recursive, so that a visitor of forAll may make
// cameras.
struct CameraRegistry {
    std::recursive_mutex mutex;
    std::vector<Camera*> live;
};

CameraRegistry& cameras()
{
    static CameraRegistry r;
    return r;
}

void enlist(Camera* c)
{
    CameraRegistry& r = cameras();
    std::lock_guard lock(r.mutex);
    r.live.push_back(c);
}

}  // namespace

Camera::Camera(int width, int height)
{
    // Sizes are forced into range here, so 0 becomes 1; create refuses such sizes before it gets
    // this far.
    width = std::clamp(width, 1, kMaxCameraSide);
    height = std::clamp(height, 1, kMaxCameraSide);
    viewport_ = {0, 0, width, height};
    image_ = Raster(width, height);
    enlist(this);
}

Camera::Camera(const Camera& other)
    : viewport_(other.viewport_), viewX_(other.viewX_), viewY_(other.viewY_), near_(other.near_), far_(other.far_),
      matrix_(other.matrix_), backdrop_(other.backdrop_), backdropX_(other.backdropX_), backdropY_(other.backdropY_),
      backdropViewport_(other.backdropViewport_), background_(other.background_), image_(other.image_),
      valid_(other.valid_)
{
    // The copy has its own address, and the destructor needs to find that address in the list.
    enlist(this);
}

Camera& Camera::operator=(const Camera& other)
{
    // The registry is left alone, since both cameras are already listed. A new field has to be
    // added here and in the copy constructor.
    viewport_ = other.viewport_;
    viewX_ = other.viewX_;
    viewY_ = other.viewY_;
    near_ = other.near_;
    far_ = other.far_;
    matrix_ = other.matrix_;
    backdrop_ = other.backdrop_;
    backdropX_ = other.backdropX_;
    backdropY_ = other.backdropY_;
    backdropViewport_ = other.backdropViewport_;
    background_ = other.background_;
    image_ = other.image_;
    valid_ = other.valid_;
    return *this;
}

Camera::~Camera()
{
    CameraRegistry& r = cameras();
    std::lock_guard lock(r.mutex);
    r.live.erase(std::find(r.live.begin(), r.live.end(), this));
}

std::unique_ptr<Camera> Camera::create(int width, int height)
{
    if (width < 1 || height < 1) {
        setLastError(kErrorBadValue);
        return nullptr;
    }
    if (width > kMaxCameraSide || height > kMaxCameraSide) {
        setLastError(kErrorOutOfMemory);
        return nullptr;
    }
    try {
        return std::make_unique<Camera>(width, height);
    } catch (const std::bad_alloc&) {
        setLastError(kErrorOutOfMemory);
        return nullptr;
    }
}

void Camera::forAll(const std::function<void(Camera&)>& visit)
{
    CameraRegistry& r = cameras();
    std::lock_guard lock(r.mutex);
    const std::size_t n = r.live.size();
    // The count is taken first, so cameras made by a visitor aren't visited in this round.
    // Indexing survives the list's reallocation, and the second test covers a list that shrank.
    for (std::size_t i = 0; i < n && i < r.live.size(); ++i) visit(*r.live[i]);
}

bool Camera::setViewport(int x, int y, int width, int height)
{
    if (width < 1 || height < 1) {
        setLastError(kErrorBadValue);
        return false;
    }
    if (width > kMaxCameraSide || height > kMaxCameraSide) {
        setLastError(kErrorOutOfMemory);
        return false;
    }
    if (image_.width() != width || image_.height() != height) {
        try {
            // If this allocation fails, the viewport hasn't been touched yet and still matches the
            // old image.
            image_ = Raster(width, height);
        } catch (const std::bad_alloc&) {
            setLastError(kErrorOutOfMemory);
            return false;
        }
    }
    viewport_ = {x, y, width, height};
    valid_ = false;
    return true;
}

void Camera::setBackdropViewport(int x, int y, int width, int height)
{
    // A negative size becomes 0, an empty area in which clear draws no backdrop.
    backdropViewport_ = Viewport{x, y, std::max(width, 0), std::max(height, 0)};
}

void Camera::clear()
{
    auto byte = [](Real v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const Rgba bg{byte(background_.r), byte(background_.g), byte(background_.b), 255};
    std::fill(image_.pixels().begin(), image_.pixels().end(), bg);
    if (!backdrop_ || backdrop_->empty()) return;
    // The backdrop's pixels that fall on the image and inside the backdrop viewport.
    int x0 = std::max(backdropX_, 0), y0 = std::max(backdropY_, 0);
    // A 100-wide backdrop at x -10 on a 64-wide image fills columns 0 to 63, starting from its own
    // column 10.
    int x1 = std::min(backdropX_ + backdrop_->width(), image_.width());
    int y1 = std::min(backdropY_ + backdrop_->height(), image_.height());
    if (backdropViewport_) {
        const Viewport& b = *backdropViewport_;
        x0 = std::max(x0, b.x), y0 = std::max(y0, b.y);
        x1 = std::min(x1, b.x + b.width), y1 = std::min(y1, b.y + b.height);
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgba p = backdrop_->pixel(x - backdropX_, y - backdropY_);
            p.a = 255;
            image_.setPixel(x, y, p);
        }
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
    // A target at the camera's own position gives no direction, so the matrix stays as it is.
    if (length(z) == 0) return;
    z = normalized(z);
    Vec3 upHint{0, 1, 0};
    // Close to straight up or down, the y axis is almost parallel to z and their cross product
    // nearly vanishes. The replacement hint gives x = (1, 0, 0) both straight up and straight
    // down.
    if (std::fabs(z.y) > 0.9999f) upHint = {0, 0, z.y > 0 ? -1.0f : 1.0f};
    Vec3 x = normalized(cross(upHint, z));
    Vec3 y = cross(z, x);
    matrix_ = Matrix::fromAxes(x, y, z, pos);
}

void Camera::move(Vec3 delta)
{
    // The delta is along the camera's own axes; it is turned into world axes before being added.
    Vec3 d = matrix_.transformVector(delta);
    setPosition(position() + d);
}

Ray Camera::rayThroughPixel(Real x, Real y) const
{
    Real nx = 2 * x / Real(viewport_.width) - 1;   // -1 at the left edge
    Real ny = 1 - 2 * y / Real(viewport_.height);  // +1 at the top
    // The camera's x axis points to the picture's left, hence the minus. On a 200 by 100 viewport,
    // pixel (50, 50) gives nx = -0.5 and ny = 0, so local is (0.5 * viewX_, 0, 1). The direction
    // is not normalized.
    Vec3 local{-nx * viewX_, ny * viewY_, 1};
    return {matrix_.origin(), matrix_.transformVector(local)};
}

std::optional<Projection> Camera::project(Vec3 world) const
{
    auto inv = matrix_.inverse();
    if (!inv) return std::nullopt;
    Vec3 c = inv->transformPoint(world);
    // A point level with the camera would divide by zero, and one behind it would show up
    // mirrored.
    if (c.z <= 0) return std::nullopt;
    // Undoes rayThroughPixel: c.x / c.z = 0.5 * viewX_ gives nx = -0.5, which is pixel 50 of 200
    // again.
    Real nx = -(c.x / c.z) / viewX_;
    Real ny = (c.y / c.z) / viewY_;
    return Projection{(nx + 1) * 0.5f * Real(viewport_.width), (1 - ny) * 0.5f * Real(viewport_.height), c.z};
}

}  // namespace gfx
