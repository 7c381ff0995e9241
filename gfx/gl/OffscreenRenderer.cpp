#include "gfx/gl/OffscreenRenderer.h"

#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <bit>
#include <cstdint>
#include <cstring>

namespace gfx {

namespace {
QSurfaceFormat coreFormat()
{
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(24);
    return f;
}
}  // namespace

OffscreenRenderer::OffscreenRenderer()
{
    context_.setFormat(coreFormat());
    if (!context_.create()) {
        error_ = "cannot create an OpenGL context";
        return;
    }
    surface_.setFormat(context_.format());
    surface_.create();
    if (!context_.makeCurrent(&surface_)) {
        error_ = "cannot make the OpenGL context current";
        return;
    }
    if (context_.format().version() < qMakePair(3, 3)) {
        error_ = "OpenGL 3.3 is not available";
        return;
    }
    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->initialize()) {
        error_ = renderer_->error();
        return;
    }
    valid_ = true;
}

OffscreenRenderer::~OffscreenRenderer()
{
    if (context_.isValid() && context_.makeCurrent(&surface_)) {
        renderer_.reset();
        fbo_.reset();
        context_.doneCurrent();
    }
}

bool OffscreenRenderer::prepare(const Camera& camera)
{
    if (!valid_ || !context_.makeCurrent(&surface_)) return false;
    const Viewport& vp = camera.viewport();
    QSize size(vp.x + vp.width, vp.y + vp.height);
    if (!fbo_ || fbo_->size() != size) {
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
        if (!fbo_->isValid()) {
            error_ = "cannot create the framebuffer";
            return false;
        }
    }
    fbo_->bind();
    return true;
}

void OffscreenRenderer::draw(Scene& scene, Camera& camera)
{
    if (!prepare(camera)) return;
    renderer_->render(scene, camera, fbo_->height());
    renderer_->collectGarbage();
    context_.functions()->glFinish();
    camera.validate();
}

QImage OffscreenRenderer::render(Scene& scene, Camera& camera, QImage::Format format)
{
    if (!prepare(camera)) return {};
    renderer_->render(scene, camera, fbo_->height());
    renderer_->collectGarbage();
    QImage image = readBack(camera, format);
    camera.validate();
    return image;
}

QImage OffscreenRenderer::readBack(Camera& camera, QImage::Format format)
{
    const Viewport& vp = camera.viewport();
    if (vp.width <= 0 || vp.height <= 0) return {};
    const std::size_t w = std::size_t(vp.width), h = std::size_t(vp.height);
    // Straight into memory, bottom row first as GL counts: the framebuffer object's own read-back
    // would make a premultiplied image of the whole target, and each frame of the window would be
    // converted three times more before it is shown.
    pixels_.resize(w * h * 4);
    QOpenGLFunctions* f = context_.functions();
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(vp.x, fbo_->height() - vp.y - vp.height, vp.width, vp.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels_.data());
    Raster& out = camera.image();
    const bool toCamera = out.width() == vp.width && out.height() == vp.height;
    const bool rgb32 = format == QImage::Format_RGB32;
    QImage image(vp.width, vp.height, rgb32 ? QImage::Format_RGB32 : QImage::Format_RGBA8888);
    if (image.isNull()) return {};  // no memory for it
    // Rows are written through plain pointers: the bands may be copied on other threads.
    std::uint8_t* const imageBits = image.bits();
    const std::size_t imageStride = std::size_t(image.bytesPerLine());
    Rgba* const cameraPixels = toCamera ? out.pixels().data() : nullptr;
    auto copyRows = [&](std::size_t y0, std::size_t y1) {
        // The picture is opaque wherever it is drawn; a pixel that is not would be unpremultiplied
        // by the conversions, so such a picture takes that way.
        std::uint32_t alpha = 0xFF000000u;
        for (std::size_t y = y0; y < y1; ++y) {
            const std::uint8_t* bytes = pixels_.data() + (h - 1 - y) * w * 4;
            if (cameraPixels) std::memcpy(cameraPixels + y * w, bytes, w * 4);
            // Bytes R, G, B, A read as one little-endian word each; RGB32 is written swizzled in the
            // same pass as the bytes are read.
            static_assert(std::endian::native == std::endian::little);
            const auto* from = reinterpret_cast<const std::uint32_t*>(bytes);
            auto* px = reinterpret_cast<std::uint32_t*>(imageBits + y * imageStride);
            if (!rgb32) {
                std::memcpy(px, bytes, w * 4);
                for (std::size_t x = 0; x < w; ++x) alpha &= from[x];
                continue;
            }
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint32_t p = from[x];
                alpha &= p;
                px[x] = 0xFF000000u | (p & 0x0000FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
            }
        }
        return alpha;
    };
    // A large frame is copied in bands on helper threads: the copy is bound by memory, which one core
    // alone cannot keep busy, and it is the last stretch of every frame the window shows.
    std::uint32_t alpha = 0xFF000000u;
    if (w * h < kBandedPixels) {
        alpha = copyRows(0, h);
    } else {
        if (!bands_) bands_ = std::make_unique<BandWorkers>(kBandHelpers);
        const int count = bands_->helpers() + 1;
        std::vector<std::uint32_t> alphas(std::size_t(count), 0);
        bands_->run(count, [&](int band) {
            alphas[std::size_t(band)] = copyRows(h * std::size_t(band) / std::size_t(count),
                                                 h * std::size_t(band + 1) / std::size_t(count));
        });
        for (std::uint32_t a : alphas) alpha &= a;
    }
    if (alpha != 0xFF000000u) return readBackConverted(camera, format);
    if (format != QImage::Format_RGBA8888 && !rgb32) return image.convertToFormat(format);
    return image;
}

QImage OffscreenRenderer::readBackConverted(Camera& camera, QImage::Format format)
{
    const Viewport& vp = camera.viewport();
    QImage full = fbo_->toImage(true).convertToFormat(QImage::Format_RGBA8888);
    QImage image = full.copy(vp.x, vp.y, vp.width, vp.height);
    Raster& out = camera.image();
    if (out.width() == image.width() && out.height() == image.height())
        for (int y = 0; y < image.height(); ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                out.setPixel(x, y, {line[4 * x], line[4 * x + 1], line[4 * x + 2], line[4 * x + 3]});
        }
    return format == QImage::Format_RGBA8888 ? image : image.convertToFormat(format);
}

Clump* OffscreenRenderer::pickIds(Scene& scene, const Camera& camera, int x, int y)
{
    if (!prepare(camera)) return nullptr;
    std::vector<Clump*> clumps;
    renderer_->renderIds(scene, camera, clumps, fbo_->height());
    const Viewport& vp = camera.viewport();
    unsigned char px[4] = {0, 0, 0, 0};
    // GL rows count from the bottom of the framebuffer.
    int fy = fbo_->height() - 1 - (vp.y + y);
    context_.functions()->glReadPixels(vp.x + x, fy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    int id = GlRenderer::idFromColor(px[0], px[1], px[2]);
    return id >= 0 && id < int(clumps.size()) ? clumps[std::size_t(id)] : nullptr;
}

}  // namespace gfx
