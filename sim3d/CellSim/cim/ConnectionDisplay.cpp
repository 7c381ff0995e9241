/*
 * Keeps one connection display, a centre object plus the items joined to it, and draws it as lines
 * over a view. Setting a display turns host ids into clump handles once, and drawing then looks up
 * those handles and projects their current world origins on each call, so lines follow objects
 * that move. The caller owns the display state; setting or removing it asks for a redraw of all
 * views.
 */
#include "sim3d/CellSim/cim/ConnectionDisplay.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/Overlay.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/ViewRecord.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"

namespace sim3d {

namespace {

// A host asks for a display of a few dozen items; more is taken as a failed copy.
constexpr int kMaxConnectionItems = 1000;

// Resolves items in order; the count resolved (stopping at the first that fails).
int resolveItems(SimContext& ctx, std::vector<ConnectionItem>& items)
{
    // The count doubles as the success test: if the second of three items fails, 1 comes back and
    // the caller sees that it differs from 3.
    int resolved = 0;
    for (ConnectionItem& item : items) {
        gfx::Clump* object = FindObjectByIntId(ctx, item.intId);
        const WyObjectData* r = recordOf(object);
        if (!object) break;
        gfx::Clump* target = object;
        // A conveyor is joined at a station, not at its own origin, so the line's end is the first
        // direct child whose tag equals the station number.
        if (r && r->isType("CNV")) {
            target = nullptr;
            for (int i = 0; i < object->childCount() && !target; ++i)
                if (object->child(i)->tag() == item.station) target = object->child(i);
            if (!target) {
                ShowEngineMessage(kLevelError, format("Cannot find station %d in %s.", int(item.station), std::string(r->nameText()).c_str()));
                break;
            }
        }
        item.clump = target->handle();
        ++resolved;
    }
    return resolved;
}

}  // namespace

int SetConnectionDisplay(SimContext& ctx, ConnectionDisplay& display, int centreIntId, int count, const ConnectionItem* items)
{
    // The old display goes before the new request is checked, so a failed call leaves none shown.
    if (display.shown) {
        display = ConnectionDisplay();
        RedrawAllViews(ctx);
    }
    gfx::Clump* centre = FindObjectByIntId(ctx, centreIntId);
    if (!centre) {
        ShowEngineMessage(kLevelError, "wyCONNECT_Set2DConnectionShow Error:\nCenter object not found");
        return 0;
    }
    // Resolving writes handles into the items, so it works on a copy and the host's array stays
    // unchanged. A null array or a count outside 1 to 1000 leaves the copy empty and is refused
    // below.
    std::vector<ConnectionItem> copy;
    if (items && count > 0 && count <= kMaxConnectionItems) copy.assign(items, items + count);
    if (copy.empty() || resolveItems(ctx, copy) != count) {
        ShowEngineMessage(kLevelError, "wyCONNECT_Set2DConnectionShow Error:\nConnection Error");
        return 0;
    }
    display.centre = centre->handle();
    display.items = std::move(copy);
    display.shown = true;
    RedrawAllViews(ctx);
    return 1;
}

int RemoveConnectionDisplay(SimContext& ctx, ConnectionDisplay& display)
{
    if (!display.shown || display.items.empty()) return 0;
    display = ConnectionDisplay();
    RedrawAllViews(ctx);
    return 1;
}

int GetConnectionDisplay(SimContext& ctx, const ConnectionDisplay& display, int objectIntId)
{
    if (!display.shown || !display.centre) return 0;
    gfx::Clump* object = FindObjectByIntId(ctx, objectIntId);
    return object && object->handle() == display.centre ? 1 : 0;
}

void DrawConnectionLines(const ConnectionDisplay& display, const ViewRecord& view, Overlay& overlay)
{
    gfx::Clump* centre = gfx::Clump::fromHandle(display.centre);
    if (!display.shown || !centre || !view.camera) return;
    const auto from = view.camera->project(centre->worldOrigin());
    if (!from) return;
    for (const ConnectionItem& item : display.items) {
        gfx::Clump* target = gfx::Clump::fromHandle(item.clump);
        // A missing target costs only its own line, while a missing centre ends the drawing.
        if (!target) continue;
        const auto to = view.camera->project(target->worldOrigin());
        if (!to) continue;
        overlay.line(float(from->x), float(from->y), float(to->x), float(to->y), std::uint32_t(item.spare), 2);
    }
}

}  // namespace sim3d
