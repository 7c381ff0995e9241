/*
 * Interprets the text commands that drive the CIM cell. ExecCimCommand splits a line into a word
 * and numbers, picks the handler by the word and the count of fields, and returns the handler's
 * result; a line that fits no form goes on to the general commands. Handlers for parts work on the
 * scene through external ids and report refusals to the host, while pallets, robots and machines
 * are left to other modules. Objects are collected as handles before any are destroyed, because
 * destroying one may take others with it.
 */
#include "sim3d/CellSim/cim/CimCommands.h"

#include "sim3d/CellSim/cim/DevicePlaces.h"
#include "sim3d/CellSim/cim/MachineCycles.h"
#include "sim3d/CellSim/cim/Palettes.h"
#include "sim3d/CellSim/cim/PickAndPlace.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/CellCommands.h"
#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/PartBuilders.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"
#include "gfx/Texture.h"

#include "platform/Clock.h"
#include "platform/Profile.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sim3d {

namespace {

constexpr int kErrorSpriteTag = 990;

// The number of fields includes the word itself, and numbers that were not given stay 0.
struct CimLine {
    std::string word;
    std::array<int, 6> n{};
    int fields = 0;
};

CimLine parseCimLine(std::string_view line)
{
    CimLine p;
    CommandScanner sc(line);
    if (auto w = sc.word()) p.word = *w;
    // Reading stops at the first field that is not a number. "MOVE 1 7 203 2" gives n = 1, 7, 203,
    // 2 and 5 fields, while "CREATEEXT 5 box 3 1" gives only 2, so commands with a name among
    // their numbers scan the line again.
    for (int i = 0; i < 6 && sc.fields() == i + 1; ++i)
        if (auto v = sc.integer()) p.n[std::size_t(i)] = *v;
    p.fields = sc.fields();
    return p;
}

// A device addressed as its number plus 200: the "Redirect" table may name a pneumatic station and
// its place; otherwise the number stands when such an object exists, else 200 is taken off.
void redirectDevice(SimContext& ctx, int& device, int& position)
{
    // Numbers up to and including 200 are taken as they are.
    if (device <= 200) return;
    // The default "0 0" fails the test below, so a missing entry falls through to the last line.
    // Device 207 without an entry then stays 207 if such an object exists, and becomes 7
    // otherwise; the position is changed only by a valid entry.
    const std::string value = plat::Profile(ctx.layoutPath).GetString("Redirect", format("%d", device), "0 0").substr(0, 63);
    CommandScanner sc(value);
    const auto d = sc.integer();
    const auto p = sc.integer();
    if (d && p && *d != 0 && *p != 0) {
        const WyObjectData* r = recordOf(FindObjectByExtId(ctx, *d));
        if (r && r->isType("PNEUST")) {
            device = *d;
            position = *p;
            return;
        }
    }
    if (!FindObjectByExtId(ctx, device)) device -= 200;
}

WyObjectData cimPartRecord(bool isTemplate, int id, int position)
{
    WyObjectData d = WyObjectData::zeroed();
    d.setName(format(isTemplate ? "TEMPLATE%d" : "PART%d", id));
    d.setType(isTemplate ? "TEMPLATE" : "PART");
    d.extId = id;
    d.showText = 1;
    d.typeIndex = ObjectTypeIndex(isTemplate ? "TEMPLATE" : "PART");
    d.color = -1;
    // A part remembers the place it was created at; a template's link is left as zeroed() set it.
    if (!isTemplate) d.link = position;
    return d;
}

// The template: "TEMPLATE.RWX" when it can be read (parts then sit 0.026 above it), else the
// modelled plate with its peg, as the template builder makes them.
gfx::ClumpPtr modelTemplate(SimContext& ctx)
{
    const bool shape = ResourceFileExists("TEMPLATE.RWX");
    // BuildTemplate works from the context's pending record, so that is borrowed for the call and
    // put back afterwards, or an object being prepared elsewhere would lose its data. createPart
    // attaches the final record with the real id.
    const WyObjectData saved = ctx.pending;
    ctx.pending = cimPartRecord(true, 0, 0);
    gfx::ClumpPtr c = BuildTemplate(ctx, {0, 0, 0}, 0);
    ctx.pending = saved;
    if (c && shape) {
        // This changes the row of the type table and so holds for templates in general, not just
        // for this one.
        if (ObjectType* row = objectTypeRow(ObjectTypeIndex("TEMPLATE"))) row->servicePoint.y = 0.026f;
        cimShared().templateShapeRead = true;
    }
    return c;
}

gfx::ClumpPtr modelCube(int colour)
{
    const gfx::Vec3 c = PartColour(colour);
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(c.x, c.y, c.z);
    // Half the cube's edge, so that its base rests on the clump's origin.
    m.translate({0, 0.0225f, 0});
    m.block({0.045f, 0.045f, 0.045f});
    return m.endClump();
}

// Reports an unreadable file itself, which is why createPart returns 0 for it without a message of
// its own.
gfx::ClumpPtr readPartShape(const std::string& file)
{
    gfx::ClumpPtr shape = gfx::readShape(file);
    if (!shape) {
        ShowEngineMessage(kLevelFatal, "Cannot read script " + file);
        return nullptr;
    }
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.embed(std::move(shape));
    return m.endClump();
}

// A shape file takes precedence over the template and colour choices when the model is made.
struct PartMaking {
    bool isTemplate = false;
    int colour = 1;
    std::string shapeFile;  // read from a shape file when set
};

// Returns 1 when the object stands in its place and 0 when it was refused. The id and the place
// are checked before anything is modelled, so a refusal leaves the scene as it was. A device
// without a holder for the position is refused without a message here.
int createPart(SimContext& ctx, int id, const PartMaking& making, int device, int position)
{
    if (FindObjectByExtId(ctx, id)) {
        SendLineMsg(&ctx, format("Cannot create. Object %d already exist.", id));
        return 0;
    }
    const AttachPoint a = DeviceAttachPoint(ctx, device, position);
    if (!a.holder) return 0;
    gfx::ClumpPtr clump;
    if (!making.shapeFile.empty()) {
        clump = readPartShape(making.shapeFile);
        if (!clump) return 0;
    } else {
        clump = making.isTemplate ? modelTemplate(ctx) : modelCube(making.colour);
    }
    if (!clump) {
        SendLineMsg(&ctx, format(making.isTemplate ? "Cannot create template %d or it's data." : "Cannot create part %d or it's data.", id));
        return 0;
    }
    attachRecord(*clump, cimPartRecord(making.isTemplate, id, position));
    gfx::Matrix m = gfx::Matrix::translation(a.offset);
    // Precat puts the turn ahead of the offset: the part turns about its own origin and is then
    // moved to the place.
    m.rotate({0, 1, 0}, a.angle, gfx::Combine::Precat);
    const WyObjectData* dr = recordOf(a.holder->root());
    // Places 1 and 2 of a pneumatic station are sloped, so the part is tilted by 17 degrees to lie
    // on them. The tilt comes before the turn, in the part's own axes.
    if (dr && dr->isType("PNEUST") && (position == 1 || position == 2)) m.rotate({1, 0, 0}, -17, gfx::Combine::Precat);
    clump->setJoint(m);
    a.holder->addChild(std::move(clump));
    return 1;
}

// The text between the line's first double quote and the next; none without both.
std::optional<std::string> quotedPath(std::string_view line)
{
    const auto a = line.find('"');
    if (a == std::string_view::npos) return std::nullopt;
    const auto b = line.find('"', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(a + 1, b - a - 1));
}

// Changes the external id only; the name given at creation, such as PART5, stays. Renaming an
// object to the id it already has is refused, since the search for the new id finds the object
// itself.
int renameCimObject(SimContext& ctx, int oldId, int newId)
{
    gfx::Clump* c = FindObjectByExtId(ctx, oldId);
    WyObjectData* r = recordOf(c);
    if (!c || !r) {
        SendLineMsg(&ctx, format("Cannot rename. Object %d not found.", oldId));
        return 0;
    }
    if (FindObjectByExtId(ctx, newId)) {
        SendLineMsg(&ctx, format("Cannot rename. ExtID %d already exist.", newId));
        return 0;
    }
    r->extId = newId;
    return 1;
}

// The first makes a cube of colour 2, the second reads the name with ".rwx" added, and the third
// reads the file exactly as given.
enum class ReplaceKind { Colour2, Shape, Path };

// Replaces a part by destroying it and creating a new one. Unlike a rename, the new id may equal
// the old one: the old part is gone by the time createPart checks that the id is free.
int replacePart(SimContext& ctx, int oldId, int newId, ReplaceKind kind, const std::string& file, int device, int position)
{
    gfx::Clump* c = FindObjectByExtId(ctx, oldId);
    const WyObjectData* r = recordOf(c);
    if (!c || !r) {
        SendLineMsg(&ctx, format("Cannot rename. Object %d not found.", oldId));
        return 0;
    }
    if (newId != oldId && FindObjectByExtId(ctx, newId)) {
        SendLineMsg(&ctx, format("Cannot rename. ExtID %d already exist.", newId));
        return 0;
    }
    if (!r->isType("PART")) return 0;
    if (kind == ReplaceKind::Path) {
        const WyObjectData* top = recordOf(c->root());
        // A part that a robot holds, or one whose root has no record, is left alone, yet the
        // command counts as done.
        if (!top || top->nameText().starts_with("ROBOT")) return 1;
    }
    // The new place is checked before the old part goes: a refused place keeps the old part.
    if (!DeviceAttachPoint(ctx, device, position).holder) return 0;
    // Parts may hang on other parts. The climb ends at the outermost PART of the chain, and
    // everything under that goes, not only the part that was named.
    gfx::Clump* stack = c;
    while (stack->parent() && recordOf(stack->parent()) && recordOf(stack->parent())->isType("PART")) stack = stack->parent();
    std::vector<std::uint32_t> handles;
    stack->forEach([&](gfx::Clump& each) { handles.push_back(each.handle()); });
    // Runs backwards through the visiting order and skips handles that no longer resolve. After
    // this loop c, r and stack may point to destroyed objects and must not be used.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        if (gfx::Clump* each = gfx::Clump::fromHandle(*it)) DestroyObjectClump(each, ctx);
    PartMaking making;
    if (kind == ReplaceKind::Colour2) making.colour = 2;
    if (kind == ReplaceKind::Shape) making.shapeFile = file + ".rwx";
    if (kind == ReplaceKind::Path) making.shapeFile = file;
    return createPart(ctx, newId, making, device, position);
}

int deleteCimObject(SimContext& ctx, int id)
{
    gfx::Clump* c = FindObjectByExtId(ctx, id);
    if (!c) {
        SendLineMsg(&ctx, format("Cannot delete. Object %d not found.", id));
        return 0;
    }
    DestroyObjectClump(c, ctx);
    return 1;
}

template <class Match>
void destroyMatching(SimContext& ctx, Match match)
{
    // The scene is only read during the walk; destroying inside the callback would change the tree
    // while it is being visited.
    std::vector<std::uint32_t> handles;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (const WyObjectData* r = recordOf(&c); r && match(*r)) handles.push_back(c.handle());
    });
    for (std::uint32_t h : handles)
        if (gfx::Clump* c = gfx::Clump::fromHandle(h)) DestroyObjectClump(c, ctx);
}

gfx::ClumpPtr errorSprite()
{
    gfx::TexturePtr tex = gfx::Texture::load("ERROR.BMP");
    if (!tex) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(kErrorSpriteTag);
    m.setSurface(1, 0, 0);
    m.setColor(1, 1, 1);
    m.setTexture(tex);
    const int a = m.vertex({-0.5f, -0.5f, 0}), b = m.vertex({0.5f, -0.5f, 0});
    const int c = m.vertex({0.5f, 0.5f, 0}), d = m.vertex({-0.5f, 0.5f, 0});
    // The second polygon has the opposite winding, so the picture shows from both sides. Each
    // corner keeps its texture coordinates, which makes the rear view a mirror image.
    const std::array<int, 4> front{a, b, c, d}, back{b, a, d, c};
    const std::array<gfx::Uv, 4> uvFront{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, uvBack{{{1, 1}, {0, 1}, {0, 0}, {1, 0}}};
    m.polygon(front, uvFront);
    m.polygon(back, uvBack);
    return m.endClump();
}

// A zero flag takes one sprite off the object's direct children and returns 1 even when there was
// none. Any other flag hangs a sprite above the object.
int setErrorSprite(SimContext& ctx, int id, int flag)
{
    gfx::Clump* c = FindObjectByExtId(ctx, id);
    if (!c) {
        SendLineMsg(&ctx, format("Cannot set error status. Object %d not found.", id));
        return 0;
    }
    if (!flag) {
        for (int i = 0; i < c->childCount(); ++i)
            if (c->child(i)->tag() == kErrorSpriteTag) {
                gfx::Clump::destroy(c->child(i));
                break;
            }
        return 1;
    }
    float top = -1e22f;
    c->forEach([&](gfx::Clump& each) {
        const gfx::Box b = each.worldBounds();
        if (!b.empty() && b.max.y > top) top = b.max.y;
    });
    // Nothing under the object had bounds, so its origin serves as the top and the sprite sits
    // 0.12 above it. Otherwise an origin at 0.8 and a top at 1.1 give 0.3 + 0.12 = 0.42.
    if (top < -1e21f) top = c->worldOrigin().y;
    const float height = top - c->worldOrigin().y + 0.12f;
    // Tried here first so that a missing picture gets its own message; errorSprite would only
    // return null.
    if (!gfx::Texture::load("ERROR.BMP")) {
        SendLineMsg(&ctx, "Cannot set error status. ERROR.BMP can not be read !");
        return 0;
    }
    gfx::ClumpPtr sprite = errorSprite();
    if (!sprite) {
        SendLineMsg(&ctx, "Cannot set error status. Sprite is NULL !");
        return 0;
    }
    gfx::Matrix m = gfx::Matrix::translation({0, height, 0});
    // The scale applies before the translation, so it shrinks the unit square to 0.25 by 0.2
    // without shrinking the height.
    m.scale({0.25f, 0.2f, 1}, gfx::Combine::Precat);
    sprite->setJoint(m);
    c->addChild(std::move(sprite));
    return 1;
}

// Brings the cell back to rest in a fixed order: error sprites, running processes and machines,
// then parts and templates, and the grippers last. Processes end while the parts are still in the
// scene. The list of handles serves the first two passes, and each handle is resolved again
// because objects may have gone meanwhile.
int cimReset(SimContext& ctx, CimState& cim)
{
    std::vector<std::uint32_t> objects;
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        if (recordOf(&c)) objects.push_back(c.handle());
    });
    for (std::uint32_t h : objects) {
        gfx::Clump* c = gfx::Clump::fromHandle(h);
        while (c) {
            gfx::Clump* s = c->findTagged(kErrorSpriteTag);
            // Only a bare sprite hanging directly on this object may go. The break is also needed
            // to end the loop, as the same clump would otherwise be found again and again.
            if (!s || s == c || recordOf(s) || s->childCount() || s->parent() != c) break;
            gfx::Clump::destroy(s);
        }
    }
    for (std::uint32_t h : objects) {
        gfx::Clump* c = gfx::Clump::fromHandle(h);
        WyObjectData* r = recordOf(c);
        if (!r) continue;
        if (r->isType("GLUE") || r->isType("CALP")) {
            // The record of such a device keeps the handles of its robot and its target; the
            // process can be ended only while both still resolve.
            gfx::Clump* robot = gfx::Clump::fromHandle(std::uint32_t(r->reserved[0]));
            gfx::Clump* target = gfx::Clump::fromHandle(std::uint32_t(r->reserved[1]));
            if (robot && target) GlueProcess(ctx, cim, *c, *robot, *target, false);
        } else if (!r->isType("PART") && !r->isType("TEMPLATE") && r->extId != 0) {
            EndMachineQuietly(ctx, cim, *c);
        }
    }
    destroyMatching(ctx, [](const WyObjectData& r) { return r.isType("PART") || r.isType("TEMPLATE"); });
    // No part or template is left for a gripper to hold: a gripper that held one is open again, or its
    // robot could neither take a new part (its gripper closed) nor put the old one down (gone). A robot
    // whose record still links a device runs a process, which keeps its gripper as it is.
    for (CimRobotEntry& e : cim.robots) {
        const WyObjectData* rr = recordOf(gfx::Clump::fromHandle(e.robot));
        if (!e.gripperFree && rr && rr->linkedObject == 0) e.gripperFree = 1;
    }
    return 1;
}

}  // namespace

// Colours 1 to 7 are table entries, and any other value is a packed colour with red in the lowest
// byte. So 2 is yellow, 65280 (0xFF00) is green, 0 is black and -1 is white. Packed values from 1
// to 7 cannot be expressed.
gfx::Vec3 PartColour(int colour)
{
    static constexpr gfx::Vec3 named[7] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0.5f, 0}};
    if (colour >= 1 && colour <= 7) return named[colour - 1];
    const auto v = std::uint32_t(colour);
    return {float(v & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f};
}

// Tries the forms in turn and returns the result of the first that fits. A known word with the
// wrong number of fields is not an error here but falls through to the general commands. Most
// forms are echoed to the host before they run, with the line as it was received.
int ExecCimCommand(SimContext& ctx, std::string_view line)
{
    CimState* cimp = CimStateOf(ctx);
    if (!cimp) return ExecGeneralCommand(ctx, line);
    CimState& cim = *cimp;
    CimLine p = parseCimLine(line);
    const std::string& w = p.word;
    const int n = p.fields;
    auto& N = p.n;
    // Five fields mean a device in the third number and its place in the fourth, as in MOVE,
    // CLOSE, SETPOS and CREATE. The echo still shows the numbers before redirection.
    if (n == 5) redirectDevice(ctx, N[2], N[3]);
    auto echo = [&] { SendLineMsg(&ctx, line); };

    // Does nothing to the scene: it waits 100 ms when the speed factor is above 19, and is not
    // echoed.
    if (w == "OPEN") {
        if (cimShared().speedFactor > 19)
            if (plat::Clock* c = globals().clock) c->sleepUntil(c->now() + std::chrono::milliseconds(100));
        return 0;
    }
    if ((w == "RELEASE" || w == "PASS" || w == "STOP") && n == 4) {
        echo();
        if (w == "RELEASE") return ReleasePalette(ctx, cim, N[0], N[1], N[2]);
        if (w == "PASS") return PassPalette(ctx, cim, N[0], N[1], N[2]);
        return StopPalette(ctx, cim, N[0], N[1], N[2]);
    }
    // MOVE and DEMO_MOVE are treated alike; CLOSE differs only in the last argument.
    if ((w == "MOVE" || w == "DEMO_MOVE" || w == "CLOSE") && n == 5) {
        echo();
        return PickOrPlace(ctx, cim, N[0], N[1], N[2], N[3], w != "CLOSE");
    }
    if (w == "SETPOS" && n == 5) {
        echo();
        return SendRobotToDevice(ctx, cim, N[0], N[2], N[3]);
    }
    if (w == "ROTATE" && n == 3) {
        echo();
        return RotateCimRobot(ctx, cim, N[0], N[1]);
    }
    if (w == "CREATE" && n == 5) {
        echo();
        PartMaking making;
        // Colour 0 asks for a template: "CREATE 12 0 3 1" puts template 12 on place 1 of device 3.
        making.isTemplate = N[1] == 0;
        making.colour = N[1];
        return createPart(ctx, N[0], making, N[2], N[3]);
    }
    if (w == "DELETE" && n == 2) {
        echo();
        return deleteCimObject(ctx, N[0]);
    }
    if (w == "DELETETYPE") {
        CommandScanner sc(line);
        sc.word();
        const auto type = sc.word();
        // Two fields prove that the type was read, so it can be dereferenced.
        if (sc.fields() == 2) {
            echo();
            destroyMatching(ctx, [&](const WyObjectData& r) { return r.typeText() == *type; });
            return 1;
        }
    }
    if (w == "RENAME" && n == 3) {
        echo();
        return renameCimObject(ctx, N[0], N[1]);
    }
    if (w == "RENAMEEXT" || w == "REPLACE") {
        CommandScanner sc(line);
        sc.word();
        // Declarators are evaluated from left to right, so the fields are read in the order of the
        // line. The count of 6 below guarantees that each of these optionals holds a value. The
        // device is used as given, without redirection.
        const auto a = sc.integer(), b = sc.integer();
        const auto name = sc.word();
        const auto d = sc.integer(), pos = sc.integer();
        if (sc.fields() == 6) {
            echo();
            return replacePart(ctx, *a, *b, w == "REPLACE" ? ReplaceKind::Shape : ReplaceKind::Colour2, *name, *d, *pos);
        }
    }
    if (w == "ERROR" && n == 3) {
        echo();
        return setErrorSprite(ctx, N[0], N[1]);
    }
    // The field count tells the two forms apart: one number addresses a machine, three describe a
    // process.
    if ((w == "START" || w == "END") && n == 2) {
        echo();
        return StartMachine(ctx, cim, N[0], w == "START");
    }
    if ((w == "START" || w == "END") && n == 4) {
        echo();
        return StartCimProcess(ctx, cim, N[0], N[1], N[2], w == "START");
    }
    if (w == "SETSPEED" && n == 3) {
        echo();
        // The speed is the second number; the first is required but not used.
        return SetCimSpeed(ctx, cim, N[1]);
    }
    if (w == "GETSPEED" && n == 2) {
        echo();
        return ReloadCimSpeed(ctx, cim);
    }
    if (w == "CIMRESET") return cimReset(ctx, cim);
    if (w == "SETPARTCOLOR" && n == 3) {
        echo();
        return SetObjectColorByExtId(ctx, N[0], N[1]);
    }
    if (w == "CREATEEXT") {
        CommandScanner sc(line);
        sc.word();
        const auto id = sc.integer();
        const auto shape = sc.word();
        const auto d = sc.integer(), pos = sc.integer();
        if (sc.fields() == 5) {
            echo();
            PartMaking making;
            making.shapeFile = *shape + ".rwx";
            return createPart(ctx, *id, making, *d, *pos);
        }
    }
    if (w == "CREATEOBJPATH" || w == "REPLACEOBJPATH") {
        const bool create = w == "CREATEOBJPATH";
        CommandScanner sc(line);
        sc.word();
        std::array<int, 4> v{};
        for (int i = 0; i < (create ? 3 : 4); ++i)
            if (auto x = sc.integer()) v[std::size_t(i)] = *x;
        sc.word();
        const int needed = create ? 4 : 5;
        // The last word read is the start of the path, so more fields than the word and its
        // numbers means that a path follows. The path itself is cut from between the quotes, as it
        // may contain spaces; without both quotes the command ends with 0 and no echo.
        if (sc.fields() > needed) {
            const std::optional<std::string> path = quotedPath(line);
            if (!path) return 0;
            echo();
            if (create) {
                // The general redirection above worked on another copy of the numbers, so the
                // device read here needs its own.
                redirectDevice(ctx, v[1], v[2]);
                PartMaking making;
                making.shapeFile = *path;
                return createPart(ctx, v[0], making, v[1], v[2]);
            }
            redirectDevice(ctx, v[2], v[3]);
            return replacePart(ctx, v[0], v[1], ReplaceKind::Path, *path, v[2], v[3]);
        }
    }
    return ExecGeneralCommand(ctx, line);
}

}  // namespace sim3d
