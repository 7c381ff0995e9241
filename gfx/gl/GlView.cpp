/*
 * Draws a borrowed scene through a borrowed camera, using a renderer created once the GL context
 * exists.
 */
#include "gfx/gl/GlView.h"

#include <QSurfaceFormat>

namespace gfx {

GlView::GlView(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(24);
    setFormat(f);
}

GlView::~GlView()
{
    // Releasing GL objects needs their context current.
    makeCurrent();
    renderer_.reset();
    doneCurrent();
}

void GlView::initializeGL()
{
    renderer_ = std::make_unique<GlRenderer>();
    // A failed start leaves null, so paintGL() draws nothing.
    if (!renderer_->initialize()) renderer_.reset();
}

void GlView::paintGL()
{
    if (!renderer_ || !scene_ || !camera_) return;
    // Device pixels: height 600 at ratio 1.5 gives 900.
    renderer_->render(*scene_, *camera_, int(height() * devicePixelRatioF()));
    renderer_->collectGarbage();
    camera_->validate();
}

}  // namespace gfx
