#pragma once
// Moving the cameras of the views with the mouse and the scroll bar, the extra views in host windows,
// the next-click modes and their actions, picking, and the escape that ends every interaction. A view
// is named by its window: kNoWindow (or the container) for the main view.
#include "sim3d/engine/SimConstants.h"

#include <cstdint>
#include <span>

namespace sim3d {

struct SimContext;
struct ViewRecord;

// The camera record of GetCameraPos and SetCameraPos.
struct CameraRecord {
    WindowId window = kNoWindow;  // the view; kNoWindow for the main view
    float elevation = 0, turnAngle = 0, distance = 0;
    float targetX = 0, targetY = 0, targetZ = 0;
};

// The pick record of GetPickedRecord: kind 1 when a clump was hit, then the clump's handle, the
// picked vertex and the picked point in world coordinates.
struct PickRecord {
    std::int32_t kind = 0;
    std::uint32_t clump = 0;
    std::int32_t vertex = 0;
    float x = 0, y = 0, z = 0;
};

int SetHwndList(std::span<const WindowId> windows);
int OnVScroll(WindowId view, int code, int position);
// The view's scroll position, and its window's tilt bar, follow the view's elevation.
void FollowElevation(ViewRecord& view);
int CameraTopView(WindowId view);
int CameraTopViewAll();
int GetCameraPos(CameraRecord& record);
int SetCameraPos(const CameraRecord& record);
int Escape(WindowId view);
int EscapeAll();
int SetNextClick(WindowId view, int mode);
int GetNextClick(WindowId view);
int SetNextClickAll(int mode);
void SetRedrawDelay(int delay);
int GetPickedRecord(WindowId view, int x, int y, PickRecord* record);
// The mouse message (kWmMouseMove ...) of a view at client coordinates; always 0.
int HandleViewMouse(WindowId view, std::uint32_t message, int keyFlags, int x, int y);

// Makes the picked point the view's target (enclosure parts of the CNC model hidden meanwhile); 1
// when something other than the land was hit.
int PickTarget(SimContext& ctx, ViewRecord& view, int x, int y);
// The cursor a next-click mode shows ("" the standard arrow).
const char* NextClickCursor(int mode);

}  // namespace sim3d
