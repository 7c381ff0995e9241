/*
 * Resets the state of a view and converts its orbit values to a camera position or a scroll
 * position and back.
 */
#include "sim3d/engine/ViewRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim3d {

void initViewRecord(ViewRecord& view)
{
    // The camera is moved out first, because assigning a fresh record would destroy it.
    std::unique_ptr<gfx::Camera> camera = std::move(view.camera);
    WindowId window = view.window;
    view = ViewRecord();
    view.camera = std::move(camera);
    view.window = window;
}

void clearViewInteraction(ViewRecord& view)
{
    view.follow = 0;
    view.followedClump = 0;
    view.followedVertex = 0;
    view.followedPart = 0;
    view.dragKind = 0;
    view.heldClump = 0;
    view.heldObject = 0;
    view.rightDrag = 0;
    view.handDrag = 0;
    view.nextClick = kClickNone;
    view.labelMode = 0;
    view.originMarker = 0;
    view.spare = 0;
}

gfx::Vec3 orbitPosition(const ViewRecord& view)
{
    // At elevation 0 and turn angle 90 the camera stands at about target + (d, 0, 0).
    const double e = view.elevation * kOrbitRadiansPerDegree;
    const double t = view.turnAngle * kOrbitRadiansPerDegree;
    const double d = view.distance;
    return view.target + gfx::Vec3{float(d * std::cos(e) * std::sin(t)), float(d * std::sin(e)),
                                   float(d * std::cos(e) * std::cos(t))};
}

int scrollPositionForElevation(float elevation)
{
    // A host may name any elevation; the position stays a number the scroll bar can hold.
    const double position = (89.9 - double(elevation)) / 0.89;
    // A NaN would pass through the clamp, and its conversion to int is undefined. For ordinary
    // values 45.4 gives 44.5 / 0.89, position 50.
    if (std::isnan(position)) return 0;
    return int(std::clamp(position, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

float elevationForScrollPosition(int position)
{
    return float(89.9 - double(position) * 0.89);
}

}  // namespace sim3d
