/*
 * An object comes into being in two steps: a description is checked and parked in ctx.pending,
 * then a placement applies the standing rules to a copy, writes it back and lets the type's
 * builder make the clump. The parked description survives placement, so both steps run the same
 * identifier check. Deletion picks a clump, climbs to its root, asks the user, undoes what other
 * state holds about the object, destroys it and then tells the host. Records hang on root clumps,
 * which is why picks are resolved to the root before a record is read.
 */
#include "sim3d/engine/ObjectCreation.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ISimHost.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/OverlayDrawing.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"

#include <cmath>

namespace sim3d {

namespace {

// Something must stand before the suffix, so "DRIVER" alone fails, and the type must have a row
// from 2 to 14 in the type table; an unknown type has a negative row and fails as well.
bool isDriverType(std::string_view t)
{
    return t.size() > 6 && t.substr(t.size() - 6) == "DRIVER" && ObjectTypeIndex(t) >= 2 && ObjectTypeIndex(t) <= 14;
}

// Types whose sizes CreateOnNextClick leaves as the host described them, even when the reach is
// practically zero.
bool keepsSizes(std::string_view t)
{
    static constexpr std::string_view kTypes[] = {"MILL_S", "LATH_S", "MILL_M", "LATH_M", "MILL_L", "LATH_L", "GENTRY",
                                                  "CYLINDER", "HCYLINDER", "BOX", "BALL", "SENSOR", "TABLE", "GRVFDR",
                                                  "CMM", "CALPST", "LSM", "WELDBOX", "WPLATE1", "WTABLE"};
    for (std::string_view k : kTypes)
        if (t == k) return true;
    return false;
}

// Turns the colour number of a plate's description into the colour painted on its jig marker.
// Numbers outside 1 to 8 fall back to a dark teal.
gfx::Color slotColor(int index)
{
    switch (index) {
    case 1: return {1, 0, 0};
    case 2: return {1, 1, 0};
    case 3: return {0, 0, 1};
    case 4: return {0, 1, 1};
    case 5: return {0, 1, 0};
    case 6: return {1, 0, 1};
    case 7: return {1, 0.5f, 0};
    case 8: return {1, 1, 1};
    default: return {0, 0.5f, 0.5f};
    }
}

// A WELDJIG1 record keeps the internal ids of its plates in the three size fields, as floats, with
// 0 for an empty slot. The reference lets callers write the slot. Any number other than 1 or 2
// gives size3, so callers must pass 1 to 3.
float& slotField(WyObjectData& jig, int slot)
{
    return slot == 1 ? jig.size1 : slot == 2 ? jig.size2 : jig.size3;
}

// The refusal shown when an identifier is taken.
bool identifiersFree(SimContext& ctx, const WyObjectData& d)
{
    const std::string name(d.nameText());
    if (FindObjectByIntId(ctx, d.intId)) {
        ShowEngineMessage(kLevelError, format("The internal id %d already exist.\nCannot create object %s on the next click.",
                                              d.intId, name.c_str()));
        return false;
    }
    // External id 0 means none, so any number of objects may carry it and it is not checked.
    if (d.extId != 0 && FindObjectByExtId(ctx, d.extId)) {
        ShowEngineMessage(kLevelError, format("The external id %d already exist.\nCannot create object %s on the next click.",
                                              d.extId, name.c_str()));
        return false;
    }
    return true;
}

gfx::PickResult pickView(SimContext& ctx, ViewRecord& view, int x, int y)
{
    if (!view.camera || !ctx.scene) return {};
    return ctx.scene->pick(*view.camera, x, y);
}

}  // namespace

// Asked about the object that was clicked, not the one being placed. Part types, JIG and PNEUJIG
// skip this test in PlacePendingObject.
bool IsCarrierType(std::string_view t)
{
    return t == "TABLE" || t == "WTABLE" || t == "WELDST";
}

// Reads the mode stored in the context, whereas the creation and deletion code here tests
// globals().mode.
int IsCellMode(const SimContext& ctx)
{
    return ctx.windowMode == kModeCellSetup || ctx.windowMode == kModeCellSimulation ? 1 : 0;
}

// Nothing is changed until every check has passed, so a refused description leaves the earlier
// pending object in place.
int CreateOnNextClick(SimContext& ctx, const WyObjectData& d)
{
    const std::string type(d.typeText()), name(d.nameText());
    const int row = ObjectTypeIndex(type);
    if (row < 0) {
        ShowEngineMessage(kLevelError, "The type " + type + " is not defined.\n Cannot create on next click.");
        return 0;
    }
    if (d.intId == 0) {
        ShowEngineMessage(kLevelError, "The internal id is zero.\n Cannot create object " + name + " on the next click.");
        return 0;
    }
    if (!identifiersFree(ctx, d)) return 0;
    ctx.pending = d;
    // The builders read the row by the record's type index: it always names the type's row.
    ctx.pending.typeIndex = row;
    const int mode = globals().mode;
    // In other modes the description is only stored: no click is armed, and the size and text
    // defaults below are not applied.
    if (mode != kModeCimSetup && mode != kModeCellSetup) return 1;
    if (IWindowSystem* w = globals().windows) {
        w->centreCursor(ctx.mainView.window);
        w->setCursor("CreateObj");
        w->discardMouseInput(ctx.mainView.window, 200);
    }
    WyObjectData& p = ctx.pending;
    // With a reach of 0 and sizes of 0, a "CNV" gets sizes 1, 1, 1, while a "BOX" keeps its zeros.
    // A reach above 0.01 leaves the sizes alone for every type.
    if (!keepsSizes(type) && p.reach <= 0.01f) p.size1 = p.size2 = p.size3 = 1;
    // Replaces whatever showText the host sent.
    p.showText = isDriverType(type) || type == "WTABLE" || type == "TABLE" ? 1 : 0;
    ctx.forEachView([](ViewRecord& v) { v.nextClick = kClickCreate; });
    return 1;
}

// Uses a temporary 100 by 100 camera and picks at its centre, 50, 50. Only x and z come from the
// clump; the camera height is fixed, so the clump's own height plays no part. A camera that cannot
// be created beeps and gives null, which callers read like nothing overhead.
gfx::Clump* PickObjectOverhead(SimContext& ctx, const gfx::Clump& clump)
{
    std::unique_ptr<gfx::Camera> cam = gfx::Camera::create(100, 100);
    if (!cam) {
        if (globals().windows) globals().windows->beep();
        return nullptr;
    }
    cam->setViewport(0, 0, 100, 100);
    const gfx::Vec3 o = clump.worldOrigin();
    cam->setPosition({o.x, 0.749f, o.z});
    cam->pointAt({o.x, 1.8f, o.z});
    gfx::PickResult hit = ctx.scene->pick(*cam, 50, 50);
    if (!hit.hit()) return nullptr;
    // The hit may be a child clump, but the record sits on the root. A root without a record does
    // not count as an object.
    gfx::Clump* root = hit.clump->root();
    return recordOf(root) ? root : nullptr;
}

// Works on the copy p, so a refusal before the write-back leaves ctx.pending as it was. The
// position argument counts only when byPick is false, and the rules about what may stand on what
// apply only to picks.
int PlacePendingObject(SimContext& ctx, ViewRecord& view, int clientX, int clientY, bool byPick, gfx::Vec3 position,
                       int render)
{
    WyObjectData p = ctx.pending;
    const std::string type(p.typeText());
    // The description may be placed again and again: its identifiers must still be free.
    if (!identifiersFree(ctx, p)) return 0;
    gfx::Clump* hitObject = nullptr;
    int hitTag = 0;
    if (byPick) {
        gfx::PickResult hit = pickView(ctx, view, clientX, clientY);
        if (!hit.hit()) return 0;
        position = hit.point;
        hitTag = hit.clump->tag();
        hitObject = hit.clump->root();
    }
    const WyObjectData* hitRecord = recordOf(hitObject);
    const bool partLike = IsPartType(type);
    // A hit without a record passes, so objects can be put on plain scenery. A type that is not
    // part-like is refused on a "CYLINDER" but accepted on a "TABLE".
    if (byPick && hitRecord && !partLike && type != "JIG" && type != "PNEUJIG" && !IsCarrierType(hitRecord->typeText()))
        return 0;
    // On a weld station, kinds 9 and 10 with a reach of at most 0.01 snap to the station's origin,
    // provided nothing is overhead. Kind 0, which includes types without a device row, stays at
    // the clicked point; everything else is refused.
    if (byPick && hitRecord && hitRecord->isType("WELDST")) {
        const int row = DeviceKindIndex(type);
        const int kind = row >= 0 ? globals().deviceKinds[std::size_t(row)].kindCode : 0;
        if ((kind == 9 || kind == 10) && p.reach <= 0.01f) {
            if (PickObjectOverhead(ctx, *hitObject)) return 0;
            position = hitObject->worldOrigin();
        } else if (kind != 0) {
            return 0;
        }
    }
    // The size fields are plate slots here and must start empty. The default size of 1 from
    // CreateOnNextClick would otherwise read as a plate with id 1.
    if (type == "WELDJIG1") p.size1 = p.size2 = p.size3 = 0;
    // Clicking the jig part tagged 2 fills marker 102, then 103; the part tagged 3 fills 101. A
    // plate with id 7 clicked on part 2 of an empty jig lights marker 102 and stores 7 in size2.
    // If no marker is free, the plate is built at the clicked point.
    if (byPick && hitRecord && hitRecord->isType("WELDJIG1") && type == "WPLATE1") {
        // A marker that is off is a free slot; one that is on already stands for a plate.
        auto off = [&](int tag) {
            gfx::Clump* m = hitObject->findTagged(tag);
            return m && m->state() == gfx::kClumpOff ? m : nullptr;
        };
        gfx::Clump* marker = nullptr;
        if (hitTag == 2)
            marker = off(102) ? off(102) : off(103);
        else if (hitTag == 3)
            marker = off(101);
        if (marker) {
            const int slot = marker->tag() - 100;
            const gfx::Color c = slotColor(p.color);
            marker->forEachPolygon([&](gfx::Polygon& poly) { poly.color = c; });
            marker->setState(gfx::kClumpOn);
            RedrawAllViews(ctx);
            // The plate is still built as an object with its own record, and this id is how
            // DeleteOnClick finds it from the marker.
            slotField(*recordOf(hitObject), slot) = float(p.intId);
            position.y += 100;  // out of view: the marker stands for the plate
        }
    }
    if (partLike) p.placement = 1;
    if (position.y < 0) position.y = 0;
    ObjectType* row = objectTypeRow(p.typeIndex);
    if (!row || !row->builder) return 0;
    // The builder gets only the context, position and angle, so the adjusted copy must be written
    // back before the call.
    ctx.pending = p;
    gfx::ClumpPtr clump = row->builder(ctx, position, 0.0f);
    if (!clump) return 0;
    attachRecord(*clump, ctx.pending);
    // The move hands the clump over to the scene; from here on only the returned pointer may be
    // used.
    gfx::Clump* object = ctx.scene->add(std::move(clump));
    if (recordOf(object)->isType("WELDST")) FitWeldStationHose(ctx, *object);
    if (render) RedrawAllViews(ctx);
    PostToHost(ctx, kWmSimObjectCreated, 0, recordOf(object)->intId);
    return 1;
}

namespace {

// Without a window system nobody can be asked, and the answer is no. In cell setup mode the
// question comes from the application strings; a lookup that yields the text "String not found"
// counts as a failure and keeps the default.
bool confirmDelete(SimContext& ctx, const std::string& name)
{
    const int mode = globals().mode;
    std::string text = "Are you sure you want to delete %s";
    std::string caption = "Graphic Display";
    if (mode == kModeCellSetup) {
        caption = "CellSetup";
        AppString s = LookupAppString("ApplicationStrings", "DeleteObject");
        if (s.found && s.text != "String not found") text = s.text;
    } else if (mode == kModeCimSetup) {
        caption = "CIMSetup";
    }
    IWindowSystem* w = globals().windows;
    if (!w) return false;
    return w->messageBox(ctx.mainView.window, formatText(text, {std::string_view(name)}), caption,
                         kBoxYesNo | kBoxIconWarning) == kIdYes;
}

void sendDeleted(SimContext& ctx, const std::string& name, int intId)
{
    if (globals().host) globals().host->sendObjectDeleted(ctx.container, name, intId);
}

// Destroys an object and tells the host, with the name taken before.
void deleteObject(SimContext& ctx, gfx::Clump* object)
{
    const WyObjectData* r = recordOf(object);
    const std::string name(r->nameText());
    const int id = r->intId;
    DestroyObjectClump(object, ctx);
    sendDeleted(ctx, name, id);
}

}  // namespace

// A click on a weld jig's marker removes just the plate behind it, a click elsewhere on the jig
// removes the jig with its plates, and other objects take the general path at the end. The user is
// asked before anything changes.
int DeleteOnClick(SimContext& ctx, ViewRecord& view, int clientX, int clientY)
{
    gfx::PickResult hit = pickView(ctx, view, clientX, clientY);
    if (!hit.hit()) return 0;
    gfx::Clump* object = hit.clump->root();
    WyObjectData* r = recordOf(object);
    if (!r) return 0;
    if (r->isType("WELDJIG1")) {
        const int tag = hit.clump->tag();
        if (tag >= 101 && tag <= 103) {
            float& slot = slotField(*r, tag - 100);
            gfx::Clump* plate = FindObjectByIntId(ctx, int(slot));
            if (int(slot) != 0 && recordOf(plate)) {
                if (!confirmDelete(ctx, std::string(recordOf(plate)->nameText()))) return 0;
                // Switching the marker off and zeroing the slot makes the place free again for
                // PlacePendingObject. For marker 102 that is slot 2, held in size2.
                hit.clump->setState(gfx::kClumpOff);
                slot = 0;
                deleteObject(ctx, plate);
                RedrawAllViews(ctx);
                return 1;
            }
        } else {
            if (!confirmDelete(ctx, std::string(r->nameText()))) return 0;
            // The plates go first, because their ids are read from the jig's record, which is gone
            // once the jig is destroyed. The host hears of each plate separately.
            for (int s = 1; s <= 3; ++s) {
                const int plateId = int(slotField(*r, s));
                gfx::Clump* plate = plateId ? FindObjectByIntId(ctx, plateId) : nullptr;
                if (recordOf(plate)) deleteObject(ctx, plate);
            }
            const std::string name(r->nameText());
            const int id = r->intId;
            DestroyObjectClump(object, ctx);
            RedrawAllViews(ctx);
            sendDeleted(ctx, name, id);
            return 1;
        }
    }
    if (!confirmDelete(ctx, std::string(r->nameText()))) return 0;
    if (r->isType("WELDING") || r->isType("WELDGUN")) {
        // The cable is known only by its handle, which may no longer resolve to a clump.
        if (gfx::Clump* cable = gfx::Clump::fromHandle(ctx.weldCable)) gfx::Clump::destroy(cable);
        ctx.weldCable = 0;
    }
    // The context must not keep the handle of a destroyed robot. The envelope is switched off by
    // internal id, so that has to happen while the object can still be found.
    if (ctx.currentRobot == object->handle()) ctx.currentRobot = 0;
    if (r->envelope) SetRobotEnvelope(ctx, r->intId, 0);
    // Copied because the record does not outlive the destroy call, and the host message follows
    // it.
    const std::string name(r->nameText());
    const int id = r->intId;
    DestroyObjectClump(object, ctx);
    RedrawAllViews(ctx);
    sendDeleted(ctx, name, id);
    return 1;
}

// The name ends at the first space or comma. Trailing separators are ignored, but further text is
// refused: "ROBOT1, " gives ROBOT1, "ROBOT 1" returns 0.
int SetObjectName(SimContext& ctx, int intId, std::string_view text)
{
    const std::size_t cut = text.find_first_of(" ,");
    const std::string_view name = text.substr(0, cut);
    if (cut != std::string_view::npos && text.substr(cut).find_first_not_of(" ,") != std::string_view::npos) return 0;
    // At most 31 characters, leaving room for the terminator.
    if (name.size() >= 32) return 0;
    gfx::Clump* object = FindObjectByIntId(ctx, intId);
    WyObjectData* r = recordOf(object);
    if (!r) return 0;
    bool taken = false;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        const WyObjectData* other = recordOf(&c);
        // The object itself is left out, so giving it its present name again succeeds. The
        // comparison is case-sensitive.
        if (other && &c != object && other->nameText() == name) taken = true;
    });
    if (taken) {
        ShowEngineMessage(kLevelError, "The name " + std::string(name) + " already exist.\nCannot rename object " +
                                           std::string(r->nameText()) + ".");
        return 0;
    }
    r->setName(name);
    RedrawAllViews(ctx);
    return 1;
}

int SetExternalId(SimContext& ctx, int intId, int extId)
{
    gfx::Clump* object = FindObjectByIntId(ctx, intId);
    WyObjectData* r = recordOf(object);
    if (!r) return 0;
    // Setting 0 removes the external id and needs no search for duplicates. The search walks the
    // scene itself, so "STATION" records count too, which the finder would skip.
    if (extId != 0) {
        bool taken = false;
        ctx.scene->forEachClump([&](gfx::Clump& c) {
            const WyObjectData* other = recordOf(&c);
            if (other && other->extId == extId) taken = true;
        });
        if (taken) {
            ShowEngineMessage(kLevelError, format("The external id %d already exist.\n Cannot set external ID to object %s.",
                                                  extId, std::string(r->nameText()).c_str()));
            return 0;
        }
    }
    r->extId = extId;
    if (r->isType("CNV")) ctx.cell->conveyorExternalIdChanged(ctx, *object, extId);
    if (globals().mode == kModeCellSetup) RedrawAllViews(ctx);
    return 1;
}

// Counts up from 1 and takes the first gap: with BOX1 and BOX3 present, "BOX" becomes BOX2. The
// growing number lengthens the candidate, so the loop ends at the length limit at the latest.
int GetNewName(SimContext& ctx, std::string& base)
{
    for (long n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        // A name must leave room for its terminator in the 32-character field.
        if (candidate.size() > 31) return 0;
        bool used = false;
        ctx.scene->forEachClump([&](gfx::Clump& c) {
            const WyObjectData* r = recordOf(&c);
            if (r && r->nameText() == candidate) used = true;
        });
        if (!used) {
            base = candidate;
            return 1;
        }
    }
}

}  // namespace sim3d
