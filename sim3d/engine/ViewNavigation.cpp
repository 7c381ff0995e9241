/*
 * Turns mouse, scroll bar and host calls into changes of a view's orbit values, then has the
 * camera placed from them. HandleViewMouse finds the view by its window and passes each message to
 * a handler. A press starts a drag, moves apply the difference from the previous step, and the
 * release runs the action of the view's next-click mode. The drag flags and last coordinates in
 * the ViewRecord carry the state between messages. Elevation and scroll position describe the same
 * tilt, so code that changes one also updates the other.
 */
#include "sim3d/engine/ViewNavigation.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectCreation.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"

#include "platform/Profile.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cstdlib>

namespace sim3d {

namespace {

IWindowSystem* ui() { return globals().windows; }

void setCursor(const char* name)
{
    if (ui()) ui()->setCursor(name);
}

void setScroll(ViewRecord& view)
{
    if (ui()) ui()->setVerticalScrollPosition(view.window, view.scrollPosition);
}

bool groundShown(const SimContext& ctx)
{
    return ctx.ground[kGroundFloor] != 0 || ctx.ground[kGroundLand] != 0;
}

// The fallback goes to the profile lookup only. Text that is found but does not scan as a number
// gives 0, not the fallback.
float readReal(const plat::Profile& p, const std::string& section, const char* key, const char* fallback)
{
    return float(plat::ScanDouble(p.GetString(section, key, fallback)).value_or(0.0));
}

}  // namespace

const char* NextClickCursor(int mode)
{
    switch (mode) {
    case kClickCreate:
    case kClickConveyor: return "CreateObj";
    case kClickDelete: return "DeleteObj";
    case kClickRedirectCamera: return "RedirectCamera";
    case kClickFollowMe: return "FollowMeCamera";
    case 6:
    case 7:
    case 8: return "SendRobot";
    case kClickLeftHand: return "LHandOpen";
    case kClickRightHand: return "RHandOpen";
    case 11:
    case 12: return "SendTool";
    default: return "";
    }
}

// Replaces the extra views by one for each window, with settings from the layout's sections,
// Camera1 for the first window. Without a context it returns 0 and changes nothing.
int SetHwndList(std::span<const WindowId> windows)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    ctx->extraViews.clear();  // the previous views' cameras go with them
    // The vector gets its full size before the loop, so the reference v is not invalidated by
    // growth while a view is set up.
    ctx->extraViews.resize(windows.size());
    plat::Profile layout(ctx->layoutPath);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        ViewRecord& v = ctx->extraViews[i];
        v.window = windows[i];
        v.camera = CreateViewCamera(v.window);
        initViewRecord(v);
        if (ui()) ui()->showVerticalScrollBar(v.window);
        // The top view supplies a complete starting state; the layout values read below then
        // replace its angles, distance and target. In the other order they would be lost.
        CameraTopView(v.window);
        if (v.camera && ctx->mainView.camera) v.camera->setBackdrop(ctx->mainView.camera->backdrop());
        const std::string section = format("Camera%d", int(i + 1));
        v.elevation = readReal(layout, section, "CameraAngle", "90.0");
        // The default of 90.0 gives (89.9 - 90) / 0.89, about -0.11, which truncates to scroll
        // position 0.
        v.scrollPosition = scrollPositionForElevation(v.elevation);
        setScroll(v);
        v.turnAngle = readReal(layout, section, "CameraYAngle", "0.0");
        v.distance = readReal(layout, section, "FixedDistance", "8.0");
        std::string target = layout.GetString(section, "Target", "0.0 0.0 0.0");
        std::size_t used = 0, at = 0;
        float t[3] = {0, 0, 0};
        // Reading stops at the first piece that is not a number and the remaining coordinates stay
        // 0: "1.5 2" gives the target (1.5, 2, 0). Each scan starts where the previous one ended.
        for (float& f : t) {
            auto x = plat::ScanDouble(std::string_view(target).substr(at), &used);
            if (!x) break;
            f = float(*x);
            at += used;
        }
        v.target = {t[0], t[1], t[2]};
        PlaceOrbitCamera(*ctx, v);
    }
    return 1;
}

// Turns a scroll code into a new position and derives the elevation from it. Unknown codes return
// 0 before anything is changed.
int OnVScroll(WindowId window, int code, int position)
{
    SimContext* ctx = currentSimContext();
    ViewRecord* v = GetViewRecord(window);
    if (!ctx || !v) return 0;
    int pos = v->scrollPosition;
    switch (code) {
    case kSbLineUp: pos -= 1; break;
    case kSbLineDown: pos += 1; break;
    case kSbPageUp: pos -= 5; break;
    case kSbPageDown: pos += 5; break;
    case kSbThumbTrack: pos = position; break;
    default: return 0;
    }
    // Limits the position to 0 to 100 and so the elevation to 89.9 down to 0.9 degrees; position
    // 50 gives 89.9 - 44.5 = 45.4.
    pos = std::clamp(pos, 0, 100);
    v->scrollPosition = pos;
    v->elevation = elevationForScrollPosition(pos);
    // With a ground shown, the backdrop moves with the tilt by ten units a degree, so 45.4 degrees
    // gives about 454. The horizontal offset is kept.
    if (groundShown(*ctx) && v->camera) v->camera->setBackdropOffset(v->camera->backdropOffsetX(), int(v->elevation * 10));
    PlaceOrbitCamera(*ctx, *v);
    setScroll(*v);
    return 1;
}

int CameraTopView(WindowId window)
{
    SimContext* ctx = currentSimContext();
    ViewRecord* v = GetViewRecord(window);
    if (!ctx || !v) return 0;
    // Just short of 90 degrees the cosine in orbitPosition is not zero, so the turn angle still
    // affects where the camera stands. It is also the elevation of scroll position 0.
    v->elevation = 89.9f;
    v->turnAngle = 0;
    // The distance follows the larger side of the floor, so a floor of 6 by 10 is seen from 10.
    v->distance = std::max(ctx->floorX, ctx->floorZ);
    v->target = {};
    v->scrollPosition = 0;
    setScroll(*v);
    v->follow = 0;
    PlaceOrbitCamera(*ctx, *v);
    return 1;
}

int CameraTopViewAll()
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    // The main view is not in extraViews and needs its own call.
    CameraTopView(kNoWindow);
    for (ViewRecord& v : ctx->extraViews) CameraTopView(v.window);
    return 1;
}

int GetCameraPos(CameraRecord& r)
{
    ViewRecord* v = GetViewRecord(r.window);
    if (!v) return 0;
    r.elevation = v->elevation;
    r.turnAngle = v->turnAngle;
    r.distance = v->distance;
    r.targetX = v->target.x;
    r.targetY = v->target.y;
    r.targetZ = v->target.z;
    return 1;
}

int SetCameraPos(const CameraRecord& r)
{
    SimContext* ctx = currentSimContext();
    ViewRecord* v = GetViewRecord(r.window);
    if (!ctx || !v) return 0;
    v->elevation = r.elevation;
    v->turnAngle = r.turnAngle;
    v->distance = r.distance;
    v->target = {r.targetX, r.targetY, r.targetZ};
    // The scroll position is derived from the new elevation, which is not limited here: -90 gives
    // position 202, beyond the 0 to 100 that OnVScroll allows.
    FollowElevation(*v);
    PlaceOrbitCamera(*ctx, *v);
    return 1;
}

void FollowElevation(ViewRecord& view)
{
    view.scrollPosition = scrollPositionForElevation(view.elevation);
    setScroll(view);
}

int Escape(WindowId window)
{
    ViewRecord* v = GetViewRecord(window);
    if (!v) return 0;
    clearViewInteraction(*v);
    setCursor("");
    return 1;
}

int EscapeAll()
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    ctx->forEachView([](ViewRecord& v) { clearViewInteraction(v); });
    setCursor("");
    return 1;
}

// The mode is stored without a range check. The cursor is not touched here; mouseMove sets it from
// the mode on a later move.
int SetNextClick(WindowId window, int mode)
{
    ViewRecord* v = GetViewRecord(window);
    if (!v) return 0;
    v->nextClick = mode;
    return 1;
}

int GetNextClick(WindowId window)
{
    ViewRecord* v = GetViewRecord(window);
    return v ? v->nextClick : 0;
}

int SetNextClickAll(int mode)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    ctx->forEachView([mode](ViewRecord& v) { v.nextClick = mode; });
    return 1;
}

void SetRedrawDelay(int delay)
{
    SimContext* ctx = currentSimContext();
    // The divisor is one more than the delay: 0 places the camera at every drag step, 3 at every
    // fourth. Negative delays are ignored and the old divisor stays.
    if (ctx && delay >= 0) ctx->redrawDivisor = delay + 1;
}

// The record is reset before the lookups, so a caller finds kind 0 whenever nothing was hit. The
// return value does not tell a hit from a miss.
int GetPickedRecord(WindowId window, int x, int y, PickRecord* record)
{
    if (!record) return 0;
    *record = PickRecord();
    SimContext* ctx = currentSimContext();
    ViewRecord* v = GetViewRecord(window);
    // A missing view or camera still returns 1 while a context exists, with the record empty.
    if (!ctx || !v || !v->camera) return ctx ? 1 : 0;
    gfx::PickResult hit = ctx->scene->pick(*v->camera, x, y);
    if (hit.hit()) {
        record->kind = 1;
        record->clump = hit.clump->handle();
        record->vertex = hit.vertex;
        record->x = hit.point.x;
        record->y = hit.point.y;
        record->z = hit.point.z;
    }
    return 1;
}

int PickTarget(SimContext& ctx, ViewRecord& view, int x, int y)
{
    if (!view.camera) return 0;
    // The two SetCncPickParts calls must enclose the pick, and the second must run before the
    // early return below, so that a miss also restores the setting.
    SetCncPickParts(ctx, 1);
    gfx::PickResult hit = ctx.scene->pick(*view.camera, x, y);
    SetCncPickParts(ctx, 0);
    if (!hit.hit() || hit.clump->handle() == ctx.ground[kGroundLand]) return 0;
    view.target = hit.point;
    // A point on the floor is raised to 0.1, which keeps the target slightly above the ground.
    if (hit.clump->handle() == ctx.ground[kGroundFloor]) view.target.y = 0.1f;
    // The followed clump, vertex and part are recorded for every accepted hit. Whether the camera
    // follows them is decided by the caller through view.follow: leftUp sets 0 for a redirect and
    // 1 for following.
    view.followedClump = hit.clump->handle();
    view.followedVertex = hit.vertex;
    const WyObjectData* r = recordOf(hit.clump);
    view.followedPart = r && r->isType("PART") ? r->extId : 0;
    PlaceOrbitCamera(ctx, view);
    return 1;
}

namespace {

// A hand drag takes precedence over a right drag, and each returns early, so the cursor of the
// next-click mode appears only when no drag is on.
void mouseMove(SimContext& ctx, ViewRecord& v, int x, int y)
{
    if (v.dragKind == 0 && v.nextClick == kClickNone) setCursor("");
    if (v.handDrag) {
        if (v.nextClick == kClickLeftHand) {
            // Only the movement since the previous step is passed on, because pressX and pressY
            // are advanced at the end of every hand-drag step.
            MoveHeldObject(ctx, x - v.pressX, y - v.pressY);
            setCursor("LHandClose");
            if (const WyObjectData* r = recordOf(gfx::Clump::fromHandle(v.heldClump)))
                PostToHost(ctx, kWmSimObjectTaken, 0, r->intId);
        } else if (v.nextClick == kClickRightHand && v.camera) {
            // The step grows with the distance: at distance 6 a pixel is worth 0.01. Dragging 10
            // pixels to the right moves the camera 0.1 to its left, so the scene goes with the
            // hand.
            const float factor = v.distance / 600.0f;
            gfx::Camera& cam = *v.camera;
            cam.setPosition(cam.position() + cam.right() * (float(v.pressX - x) * factor));
            const gfx::Vec3 up = cam.position() + cam.up() * (float(y - v.pressY) * factor);
            // The sideways move has already been made; only the vertical part is dropped when it
            // would bring the camera below 0.1.
            if (up.y >= 0.1f) cam.setPosition(up);
            // The target is put back at the view's distance straight ahead, so later orbiting
            // starts from the panned position.
            v.target = cam.position() + cam.at() * v.distance;
            DrawOneView(ctx, v);
            setCursor("RHandClose");
        }
        v.pressX = std::int16_t(x);
        v.pressY = std::int16_t(y);
        return;
    }
    if (v.rightDrag) {
        if (v.dragKind == 1) {
            const gfx::Matrix saved = ctx.workMatrix;
            auto& lights = ctx.scene->lights();
            // The second light is the one that is turned; a scene with fewer than two lights is
            // left alone.
            if (lights.size() >= 2) {
                lights[1].transform(gfx::Matrix::rotation({0, 1, 0}, float(x - v.lastX)));
                lights[1].transform(gfx::Matrix::rotation({1, 0, 0}, float(y - v.lastY)));
            }
            ctx.workMatrix = saved;
            RedrawAllViews(ctx);
            setCursor("MoveLight");
        } else if (v.dragKind == 2) {
            // A pixel across turns the view by half a degree and a pixel down adds 0.01 to the
            // distance. The distance stays positive, since at zero or below the camera would reach
            // the target or pass to its other side.
            v.turnAngle -= float(x - v.lastX) * 0.5f;
            v.distance += float(y - v.lastY) * 0.01f;
            if (v.distance <= 0) v.distance = 0.01f;
            if (groundShown(ctx) && v.camera)
                v.camera->setBackdropOffset(v.camera->backdropOffsetX() + (x - v.lastX), v.camera->backdropOffsetY());
            std::uint32_t& counter = globals().dragCounter;
            ++counter;
            // The counter is shared by all views. With a divisor of 4 only counts divisible by 4
            // place the camera, but angle and distance add up at every step, so the next placement
            // includes the skipped ones.
            if (ctx.redrawDivisor <= 1 || counter % std::uint32_t(ctx.redrawDivisor) == 0) PlaceOrbitCamera(ctx, v);
            setCursor("MoveCamera");
        }
        v.lastX = std::int16_t(x);
        v.lastY = std::int16_t(y);
        return;
    }
    setCursor(NextClickCursor(v.nextClick));
}

// Captures the mouse and notes the press point from which hand drags measure. Apart from the two
// hand tools, the modes only change the cursor here; their actions run in leftUp.
void leftDown(SimContext& ctx, ViewRecord& v, int x, int y)
{
    if (ui()) ui()->captureMouse(v.window);
    v.pressX = std::int16_t(x);
    v.pressY = std::int16_t(y);
    switch (v.nextClick) {
    case kClickRedirectCamera: setCursor("RedirectCamera"); break;
    case kClickFollowMe: setCursor("FollowMeCamera"); break;
    case kClickLeftHand: {
        if (!v.camera) break;
        gfx::PickResult hit = ctx.scene->pick(*v.camera, x, y);
        if (!hit.hit()) break;
        // A hit on any part takes hold of the whole object, through its root. Without a record on
        // the root, handDrag stays 0 and later moves drag nothing.
        gfx::Clump* root = hit.clump->root();
        if (!recordOf(root)) break;
        v.heldClump = root->handle();
        v.handDrag = 1;
        v.heldObject = 0;
        setCursor("LHandClose");
        break;
    }
    case kClickRightHand:
        v.handDrag = 1;
        // Panning sets the target itself in mouseMove, so following ends here.
        v.follow = 0;
        setCursor("RHandClose");
        break;
    case 6:
    case 7:
    case 8: setCursor("SendRobot"); break;
    case 11:
    case 12: setCursor("SendTool"); break;
    default: break;
    }
}

// Ends the hand drag first, whatever the mode, then runs the mode's click action at the release
// point.
void leftUp(SimContext& ctx, ViewRecord& v, int x, int y)
{
    if (ui()) ui()->releaseMouse();
    v.handDrag = 0;
    if (v.heldClump) {
        v.heldClump = 0;
        DrawOneView(ctx, v);
    }
    switch (v.nextClick) {
    case kClickCreate:
        // A successful placement ends the mode in every view, while a failed one leaves it on for
        // another try. A conveyor click, by contrast, clears the mode only in its own view.
        if (PlacePendingObject(ctx, v, x, y, true, {}, 1)) {
            ctx.forEachView([](ViewRecord& each) { each.nextClick = kClickNone; });
            setCursor("");
        }
        break;
    case kClickConveyor:
        if (ctx.cell->conveyorClick(ctx, v, x, y)) v.nextClick = kClickNone;
        break;
    case kClickDelete:
        if (DeleteOnClick(ctx, v, x, y)) ctx.forEachView([](ViewRecord& each) { each.nextClick = kClickNone; });
        break;
    case kClickRedirectCamera:
        setCursor("RedirectCamera");
        if (PickTarget(ctx, v, x, y)) v.follow = 0;
        break;
    case kClickFollowMe:
        setCursor("FollowMeCamera");
        // Cleared before the pick, so a miss does not leave the previous clump recorded as
        // followed.
        v.followedClump = 0;
        if (PickTarget(ctx, v, x, y)) v.follow = 1;
        break;
    case kClickLeftHand:
        setCursor("LHandOpen");
        v.heldObject = 0;
        break;
    case kClickRightHand: setCursor("RHandOpen"); break;
    case 11:
    case 12:
        setCursor("SendTool");
        ctx.cell->sendTool(ctx, v, v.nextClick, x, y);
        break;
    case 6:
    case 7:
    case 8:
        setCursor("SendRobot");
        ctx.cell->sendRobot(ctx, v, v.nextClick, x, y);
        break;
    default: break;
    }
}

void doubleClick(SimContext& ctx, ViewRecord& v, int x, int y)
{
    v.pressX = std::int16_t(x);
    v.pressY = std::int16_t(y);
    if (!v.camera) return;
    gfx::PickResult hit = ctx.scene->pick(*v.camera, x, y);
    if (!hit.hit()) return;
    const int tag = hit.clump->tag();
    gfx::Clump* root = hit.clump->root();
    WyObjectData* r = recordOf(root);
    // The number shown is the tag less 1000, so 1003 is path object #3. An origin of (0.5, 0.9,
    // 0.1) is written as X 500, Y 900 - 800 = 100 and Z 100. This branch returns without posting
    // to the host.
    if (tag >= 1001 && tag <= 1501) {
        const gfx::Vec3 o = hit.clump->worldOrigin();
        SendLineMsg(&ctx, format("The path object #%d X = %f Y = %f Z = %f", tag - 1000, o.x * 1000.0,
                                 o.y * 1000.0 - 800.0, o.z * 1000.0));
        return;
    }
    // A weld is posted with -1 in place of an object identifier. There is no return, so a root
    // with a record is posted as well.
    if (ctx.cell->weldSelectable(ctx) && tag >= 3001 && tag <= 3501) {
        ctx.cell->selectWeld(ctx, *hit.clump);
        PostToHost(ctx, kWmSimObjectPicked, tag, -1);
    }
    if (r) {
        if (r->isType("WTABLE"))
            if (gfx::Clump* curtain = root->findTagged(10)) {
                // Each double click switches the part tagged 10 between on and off.
                curtain->setState(curtain->state() == gfx::kClumpOff ? gfx::kClumpOn : gfx::kClumpOff);
                RedrawAllViews(ctx);
            }
        PostToHost(ctx, kWmSimObjectPicked, tag, r->intId);
    }
}

// Control is tested first and wins over Shift. A Shift drag leaves dragKind at 0, so mouseMove
// only tracks the coordinates and rightUp resets the cursor.
void rightDown(ViewRecord& v, int keyFlags, int x, int y)
{
    if (ui()) ui()->captureMouse(v.window);
    v.lastX = std::int16_t(x);
    v.lastY = std::int16_t(y);
    v.rightDrag = 1;
    if (keyFlags & kMkControl) {
        v.dragKind = 1;
        setCursor("MoveLight");
    } else if (keyFlags & kMkShift) {
        // a Shift drag moves nothing
    } else {
        v.dragKind = 2;
        setCursor("MoveCamera");
    }
}

void rightUp(ViewRecord& v)
{
    if (ui()) ui()->releaseMouse();
    v.rightDrag = 0;
    if (v.dragKind != 0) {
        if (v.nextClick == kClickFollowMe)
            setCursor("RedirectCamera");
        else if (v.nextClick >= 0 && v.nextClick <= 12)
            setCursor(NextClickCursor(v.nextClick));
        // Reset last, because the test above uses it to tell a light or camera drag from a Shift
        // drag.
        v.dragKind = 0;
    } else {
        setCursor("");
    }
}

}  // namespace

int HandleViewMouse(WindowId window, std::uint32_t message, int keyFlags, int x, int y)
{
    SimContext* ctx = currentSimContext();
    ViewRecord* v = GetViewRecord(window);
    if (!ctx || !v) return 0;
    // Keeps the low 16 bits as a signed number, so 65531 becomes -5. A captured mouse can be left
    // of or above the window, where coordinates are negative.
    x = std::int16_t(x);
    y = std::int16_t(y);
    switch (message) {
    case kWmMouseMove: mouseMove(*ctx, *v, x, y); break;
    case kWmLButtonDown: leftDown(*ctx, *v, x, y); break;
    case kWmLButtonUp: leftUp(*ctx, *v, x, y); break;
    case kWmLButtonDblClk: doubleClick(*ctx, *v, x, y); break;
    case kWmRButtonDown: rightDown(*v, keyFlags, x, y); break;
    case kWmRButtonUp: rightUp(*v); break;
    default: break;
    }
    return 0;
}

}  // namespace sim3d
