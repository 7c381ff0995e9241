/*
 * Makes cameras, scenes and lights, and turns view records into drawings. The placing, sizing and
 * redrawing functions end in DrawOneView, which checks the render switch and passes the view to
 * drawViewNow. That helper first lets a following view catch up with its target, then gathers the
 * overlays and hands scene, camera and overlays to the window system. RedrawWindowView goes
 * straight to drawViewNow, so the render switch does not hold it back.
 */
#include "sim3d/engine/World.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/OverlayDrawing.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/Engine.h"

#include <cmath>

namespace sim3d {

std::unique_ptr<gfx::Camera> CreateViewCamera(WindowId window)
{
    IWindowSystem* w = globals().windows;
    // Without a window system the camera is still made, at 640 by 480, and the viewport below then
    // takes that same size.
    WindowSize screen = w ? w->screenSize() : WindowSize{640, 480};
    std::unique_ptr<gfx::Camera> camera = gfx::Camera::create(screen.width, screen.height);
    if (!camera) {
        ShowEngineBox(gfx::lastError() == gfx::kErrorOutOfMemory ? "Insufficient memory. Can't Create Camera !"
                                                                : "Can't Create Camera !",
                      kBoxIconError);
        return nullptr;
    }
    camera->setNearClip(0.025f);
    camera->setBackground({0.6f, 0.6f, 0.6f});
    camera->setBackdropOffset(0, 0);
    camera->setBackdropViewport(0, 0, screen.width, screen.height);
    WindowSize client = w ? w->clientSize(window) : WindowSize{screen.width, screen.height};
    SetCameraViewport(*camera, client.width, client.height);
    return camera;
}

void SetCameraViewport(gfx::Camera& camera, int width, int height)
{
    // A window shrunk to nothing reports 0; raising it to 1 keeps the divisions below from
    // dividing by zero.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    camera.setViewport(0, 0, width, height);
    // The longer side gets 0.6 and the other shrinks in proportion, so the picture is not
    // stretched: 400 by 300 gives 0.6 by 300 * 0.6 / 400 = 0.45.
    if (width == height)
        camera.setViewWindow(0.6f, 0.6f);
    else if (height > width)
        camera.setViewWindow(float(width) * 0.6f / float(height), 0.6f);
    else
        camera.setViewWindow(0.6f, float(height) * 0.6f / float(width));
}

std::unique_ptr<gfx::Scene> CreateScene()
{
    return std::make_unique<gfx::Scene>();
}

bool CreateLight(gfx::Scene& scene)
{
    gfx::Light a;
    a.direction = {0.5f, 0.6f, 0.3f};
    a.brightness = 1.0f;
    gfx::Light b;
    b.direction = {-0.5f, -0.6f, -0.3f};
    b.brightness = 1.0f;
    // The second light is not tried when the first is refused, so false can mean a scene with no
    // light or with one.
    return scene.addLight(a) && scene.addLight(b);
}

namespace {
void aimCamera(SimContext& ctx, ViewRecord& view)
{
    if (!view.camera) return;
    // The working matrix turned half round about y gives the camera its starting orientation.
    ctx.workMatrix = gfx::Matrix::rotation({0, 1, 0}, 180.0f);
    // The orientation is reset before the camera is placed and pointed, so pointAt starts from the
    // same matrix however the view was turned before.
    view.camera->setMatrix(ctx.workMatrix);
    view.camera->setPosition(orbitPosition(view));
    view.camera->pointAt(view.target);
}
}  // namespace

void PlaceOrbitCamera(SimContext& ctx, ViewRecord& view)
{
    aimCamera(ctx, view);
    DrawOneView(ctx, view);
}

void PlaceAllOrbitCameras(SimContext& ctx)
{
    PlaceOrbitCamera(ctx, ctx.mainView);
    for (ViewRecord& v : ctx.extraViews) PlaceOrbitCamera(ctx, v);
}

int FollowTarget(SimContext& ctx, ViewRecord& view)
{
    gfx::Clump* clump = nullptr;
    int vertex = view.followedVertex;
    if (view.followedPart) {
        clump = FindObjectByExtId(ctx, view.followedPart);
        if (!clump) {
            view.follow = 0;
            view.followedClump = 0;
            view.followedVertex = 0;
            view.followedPart = 0;
            return 0;
        }
        // A part is followed by its first vertex; vertex numbers start at 1, as the range check
        // below expects.
        vertex = 1;
    } else {
        clump = gfx::Clump::fromHandle(view.followedClump);
    }
    // A followed clump that was destroyed meanwhile ends the following.
    if (!clump || vertex < 1 || vertex > clump->vertexCount()) {
        view.follow = 0;
        view.followedClump = 0;
        return 0;
    }
    gfx::Vec3 p = clump->toWorld(clump->vertex(vertex));
    // The target is left alone for small moves, so they add up: two steps of 0.0003 along x give
    // 0.0006 at the second call, and the camera then moves.
    if (std::fabs(p.x - view.target.x) < 0.0005f && std::fabs(p.y - view.target.y) < 0.0005f &&
        std::fabs(p.z - view.target.z) < 0.0005f)
        return 0;
    view.target = p;
    // Only aims the camera. Drawing is left to the caller, since drawViewNow calls this just
    // before it draws.
    aimCamera(ctx, view);
    return 1;
}

namespace {
void drawViewNow(SimContext& ctx, ViewRecord& view)
{
    // Following comes before the overlays are gathered, so both are worked out for the camera
    // position that is drawn.
    if (view.follow == 1) FollowTarget(ctx, view);
    IWindowSystem* w = globals().windows;
    if (!w || !view.camera || !ctx.scene) return;
    Overlay overlay;
    DrawViewOverlays(ctx, view, overlay);
    w->drawView(view.window, *ctx.scene, *view.camera, overlay);
}
}  // namespace

int DrawOneView(SimContext& ctx, ViewRecord& view)
{
    if (globals().renderSwitch == 0) return 0;
    drawViewNow(ctx, view);
    return 1;
}

bool RedrawWindowView(WindowId window)
{
    if (window == kNoWindow) return false;
    for (auto& [id, render] : globals().renderWindows) {
        SimContext* ctx = render ? render->context() : nullptr;
        if (!ctx) continue;
        ViewRecord* view = nullptr;
        if (ctx->mainView.window == window) view = &ctx->mainView;
        for (ViewRecord& v : ctx->extraViews)
            if (v.window == window) view = &v;
        // The first context that shows the window ends the search; within a context a matching
        // extra view wins over the main view.
        if (view) {
            drawViewNow(*ctx, *view);
            return true;
        }
    }
    return false;
}

void RedrawAllViews(SimContext& ctx)
{
    DrawOneView(ctx, ctx.mainView);
    for (ViewRecord& v : ctx.extraViews) DrawOneView(ctx, v);
}

int RenderViewRect(SimContext& ctx, WindowId window, int right, int bottom)
{
    ViewRecord* view = ctx.viewFor(window);
    if (!view) return 0;
    if (window == kNoWindow && ctx.initialised && globals().windows) {
        IWindowSystem& windows = *globals().windows;
        windows.resizeWindow(ctx.mainView.window, right, bottom);
        // The view fills the render window's client area: its tilt bar keeps a strip of its own.
        const WindowSize client = windows.clientSize(ctx.mainView.window);
        // An empty client area is ignored and the requested size stays in force.
        if (client.width > 0 && client.height > 0) {
            right = client.width;
            bottom = client.height;
        }
    }
    if (view->camera) SetCameraViewport(*view->camera, right, bottom);
    // The draw result is not passed on: with the render switch off the view is still sized and the
    // function returns 1.
    DrawOneView(ctx, *view);
    return 1;
}

ViewRecord* GetViewRecord(WindowId key)
{
    SimContext* ctx = currentSimContext();
    return ctx ? ctx->viewFor(key) : nullptr;
}

}  // namespace sim3d
