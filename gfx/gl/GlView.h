#pragma once
// A widget that shows a scene through a camera. The camera's viewport is set by its owner (it
// follows the widget's size where the owner wants that); update() redraws.
#include "gfx/gl/GlRenderer.h"

#include <QOpenGLWidget>

#include <memory>

namespace gfx {

class GlView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit GlView(QWidget* parent = nullptr);
    ~GlView() override;

    void setScene(Scene* scene) { scene_ = scene; }
    void setCamera(Camera* camera) { camera_ = camera; }
    Scene* scene() const { return scene_; }
    Camera* camera() const { return camera_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    Scene* scene_ = nullptr;
    Camera* camera_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace gfx
