#pragma once
// One view of a render window's scene: its orbit camera (elevation, turn angle and distance about a
// target), what it follows, the state of a mouse interaction, and its next-click, label and origin
// settings. The main view draws into the render window; extra views into host windows.
#include "sim3d/engine/SimConstants.h"

#include "gfx/Camera.h"

#include <cstdint>
#include <memory>

namespace sim3d {

struct ViewRecord {
    float elevation = 89.9f;  // degrees above the horizontal plane
    float turnAngle = 0.0f;   // degrees about the vertical axis
    float distance = 8.0f;    // from the target
    gfx::Vec3 target;
    int follow = 0;                   // 1 while the camera follows a point of an object
    std::uint32_t followedClump = 0;  // handle of the clump whose vertex is followed
    int followedVertex = 0;           // from 1
    int followedPart = 0;             // external identifier of a followed part object
    std::int16_t rightDrag = 0, handDrag = 0;
    std::int16_t lastX = 0, lastY = 0;    // previous right-drag step
    std::int16_t pressX = 0, pressY = 0;  // left button press, then the previous hand-drag step
    std::uint32_t heldClump = 0;          // handle of the object held by the left-hand tool
    int scrollPosition = 0;               // 0 to 100
    int heldObject = 0;                   // internal identifier last moved by the left-hand tool
    int dragKind = 0;                     // 0 none, 1 light, 2 camera
    std::unique_ptr<gfx::Camera> camera;
    int nextClick = kClickNone;
    int labelMode = 0;
    int originMarker = 0;
    int spare = 0;
    WindowId window = kNoWindow;
};

// The defaults of the view (elevation 89.9, distance 8, everything else 0); keeps its camera and
// window.
void initViewRecord(ViewRecord& view);

// Clears the interaction state: following, drags, held object, next-click, label and origin
// settings (the fields Escape clears). The cursor is left to the caller.
void clearViewInteraction(ViewRecord& view);

// Degrees to radians as the orbit camera converts them.
inline constexpr double kOrbitRadiansPerDegree = 0.01745328888888889;

// Where the orbit camera stands: target + (d cos e sin t, d sin e, d cos e cos t).
gfx::Vec3 orbitPosition(const ViewRecord& view);

// The scroll position that goes with an elevation, (89.9 - elevation) / 0.89 truncated, and back.
int scrollPositionForElevation(float elevation);
float elevationForScrollPosition(int position);

}  // namespace sim3d
