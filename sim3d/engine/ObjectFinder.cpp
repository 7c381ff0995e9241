/*
 * Lookups walk the whole scene and test the record on each clump, with one shared loop behind the
 * three finders. Removal works in two passes, first collecting handles and then destroying, and
 * ends in DestroyObjectClump, which lets the cell simulation take out conveyors itself. The
 * remaining functions answer small questions about the scene or switch machine parts on and off.
 */
#include "sim3d/engine/ObjectFinder.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"

#include <cctype>
#include <vector>

namespace sim3d {

namespace {

// The walk goes on after a match, because the count decides whether the warning appears. The text
// in what is used only for that warning.
template <class Match>
gfx::Clump* findObject(SimContext& ctx, Match match, const std::string& what)
{
    if (!ctx.scene) return nullptr;
    gfx::Clump* found = nullptr;
    int count = 0;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        const WyObjectData* r = recordOf(&c);
        if (!r || !match(*r) || r->isType("STATION")) return;
        found = &c;
        ++count;
    });
    if (count > 1) ShowEngineMessage(kLevelWarning, "Found more then one object by " + what + ".\nOnly the last Returned.");
    return found;
}

// The casts matter: toupper is undefined for negative values, which a plain char above 127 can
// give.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

gfx::Clump* FindObjectByIntId(SimContext& ctx, int intId)
{
    return findObject(ctx, [intId](const WyObjectData& r) { return r.intId == intId; }, format("IntID %d", intId));
}

gfx::Clump* FindObjectByExtId(SimContext& ctx, int extId)
{
    // Objects without an external id all carry 0, so a search for it would match every one of
    // them.
    if (extId == 0) return nullptr;
    return findObject(ctx, [extId](const WyObjectData& r) { return r.extId == extId; }, format("ExtID %d", extId));
}

gfx::Clump* FindObjectByName(SimContext& ctx, std::string_view name)
{
    return findObject(ctx, [name](const WyObjectData& r) { return r.nameText() == name; }, "Name " + std::string(name));
}

// When removeConveyor returns true the work is done and the clump must not be touched again.
// Otherwise the record is dropped first, which makes r invalid, and the clump is destroyed only if
// it hangs under a parent or in a scene.
void DestroyObjectClump(gfx::Clump* clump, SimContext& ctx)
{
    if (!clump) return;
    const WyObjectData* r = recordOf(clump);
    if (r && r->isType("CNV") && ctx.cell->removeConveyor(ctx, *clump)) return;
    clump->setData(nullptr);
    if (clump->parent() || clump->scene())
        gfx::Clump::destroy(clump);
}

namespace {
// Handles of the clumps that match, collected before any is removed: removing one may remove others
// below it, which then read as gone.
template <class Match>
void removeMatching(SimContext& ctx, Match match)
{
    if (!ctx.scene) return;
    std::vector<std::uint32_t> handles;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (const WyObjectData* r = recordOf(&c); r && match(*r)) handles.push_back(c.handle());
    });
    for (std::uint32_t h : handles)
        if (gfx::Clump* c = gfx::Clump::fromHandle(h)) DestroyObjectClump(c, ctx);
}
}  // namespace

void RemoveObjectsOfType(SimContext& ctx, std::string_view typeName)
{
    removeMatching(ctx, [typeName](const WyObjectData& r) { return equalNoCase(r.typeText(), typeName); });
}

void DestroyAllObjects(SimContext& ctx)
{
    removeMatching(ctx, [](const WyObjectData&) { return true; });
}

// For a clump with 6 polygons, 0 gives 1, 5 gives 6, and 6 or -1 gives 0.
int GetNthPolygon(const gfx::Clump& clump, int n)
{
    return n >= 0 && n < clump.polygonCount() ? n + 1 : 0;
}

// The part to switch depends on the machine's type, and a type not listed gives 0. Any value of
// hide other than 1 shows the part.
int SetCncPickParts(SimContext& ctx, int hide)
{
    if (globals().mode != kModeCellSimulation) return 0;
    gfx::Clump* machine = ctx.cell->axesSetObject(ctx, 1);
    const WyObjectData* r = recordOf(machine);
    if (!r) return 0;
    int tag = 0;
    if (r->isType("KAVMILL") || r->isType("PELROUTER") || r->isType("ZORMILL") || r->isType("ZORLATHE"))
        tag = 18;
    else if (r->isType("KAVLATHE"))
        tag = 65;
    else if (r->isType("DOVEMILL"))
        tag = 32;
    else if (r->isType("QUILLMILL"))
        tag = 23;
    else
        return 0;
    const int state = hide == 1 ? gfx::kClumpOff : gfx::kClumpOn;
    gfx::Clump* part = machine->findTagged(tag);
    if (!part) return 0;
    part->setState(state);
    // This machine has two more parts, tagged 11 and 40, that must follow the same state.
    if (r->isType("ZORMILL")) {
        for (int extra : {11, 40}) {
            gfx::Clump* p = machine->findTagged(extra);
            if (!p) return 0;
            p->setState(state);
        }
    }
    return 1;
}

int NewIntId(SimContext& ctx)
{
    // The identifiers the finder would find, gathered in one walk of the scene.
    std::vector<bool> used(10001, false);
    if (ctx.scene)
        ctx.scene->forEachClump([&](gfx::Clump& c) {
            const WyObjectData* r = recordOf(&c);
            if (r && !r->isType("STATION") && r->intId >= 1 && r->intId <= 10000) used[std::size_t(r->intId)] = true;
        });
    for (int id = 1; id <= 10000; ++id)
        if (!used[std::size_t(id)]) return id;
    return 0;
}

}  // namespace sim3d
