#pragma once
// The 3D world of a render window: cameras, scene and lights, placing the orbit camera, following a
// point, drawing one view or all of them, and the view a window names.
#include "sim3d/engine/SimConstants.h"

#include "gfx/Camera.h"
#include "gfx/Scene.h"

#include <memory>

namespace sim3d {

struct SimContext;
struct ViewRecord;

// A camera of screen size for the window: near clipping 0.025, grey background, backdrop offset
// (0, 0) over the whole screen, viewport of the window's client size. Null (after "Insufficient
// memory. Can't Create Camera !" or "Can't Create Camera !") when it cannot be made.
std::unique_ptr<gfx::Camera> CreateViewCamera(WindowId window);
// Viewport (0, 0, w, h) with a view window of 0.6 on the shorter side.
void SetCameraViewport(gfx::Camera& camera, int width, int height);
std::unique_ptr<gfx::Scene> CreateScene();
// Two directional lights, (0.5, 0.6, 0.3) and the reverse, brightness 1.
bool CreateLight(gfx::Scene& scene);

// Places the view's camera on its orbit and draws the view.
void PlaceOrbitCamera(SimContext& ctx, ViewRecord& view);
void PlaceAllOrbitCameras(SimContext& ctx);
// Moves the target to the followed vertex when it moved by 0.0005 or more; 1 when the camera moved.
int FollowTarget(SimContext& ctx, ViewRecord& view);
// Draws the view (scene, then overlays); 0 while the render switch is off.
int DrawOneView(SimContext& ctx, ViewRecord& view);
void RedrawAllViews(SimContext& ctx);
// Draws the view shown in the window, of whichever render window shows it, as the last draw asked for it: a
// windowing layer that draws when its window is painted calls it. False when no view is shown there.
bool RedrawWindowView(WindowId window);
// The engine of RenderView: sizes the view of the window (kNoWindow the main view, which also resizes
// the render window) and draws it.
int RenderViewRect(SimContext& ctx, WindowId window, int right, int bottom);
// The view of a window: the main view for kNoWindow or the container, an extra view by its window;
// null without a context in the current render window or without such a view.
ViewRecord* GetViewRecord(WindowId key);

}  // namespace sim3d
