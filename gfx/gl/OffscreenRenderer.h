#pragma once
// Drawing without a window: an OpenGL 3.3 core context on an offscreen surface, drawing into a
// framebuffer object the size of the camera's viewport. Needs a QGuiApplication and a display
// (tests run under a virtual X server).
#include "gfx/BandWorkers.h"
#include "gfx/gl/GlRenderer.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {

class OffscreenRenderer {
public:
    OffscreenRenderer();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool isValid() const { return valid_; }
    const QString& error() const { return error_; }
    // The renderer, for its settings and counters (null when not valid).
    GlRenderer* renderer() { return renderer_.get(); }

    // Draws a frame and waits for it to finish (no read-back).
    void draw(Scene& scene, Camera& camera);
    // Draws a frame and returns the image in `format`, also copied into the camera's image buffer.
    QImage render(Scene& scene, Camera& camera, QImage::Format format = QImage::Format_RGBA8888);
    // The clump drawn at pixel (x, y) of the camera, from an identity drawing; null for none.
    Clump* pickIds(Scene& scene, const Camera& camera, int x, int y);

private:
    bool prepare(const Camera& camera);
    // The camera's viewport of the frame drawn, as an image and into the camera's image buffer.
    QImage readBack(Camera& camera, QImage::Format format);
    QImage readBackConverted(Camera& camera, QImage::Format format);

    QOpenGLContext context_;
    QOffscreenSurface surface_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    std::unique_ptr<GlRenderer> renderer_;
    bool valid_ = false;
    QString error_;
    std::vector<std::uint8_t> pixels_;  // the last read-back, bottom row first
    // Frames of at least this many pixels are copied out in bands on helper threads (started at
    // the first such frame).
    static constexpr std::size_t kBandedPixels = 256 * 256;
    static constexpr int kBandHelpers = 3;
    std::unique_ptr<BandWorkers> bands_;
};

}  // namespace gfx
