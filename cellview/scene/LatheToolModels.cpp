// LatheScene's tools: the turret on its mount or the manual tool post, the tool models of the stations and
// positions (prisms 2 mm thick of the tools' outlines) with their holder blocks, and the record fields of the tool
// that cuts.
#include "cellview/scene/LatheScene.h"

#include "core/context/MachineContext.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/TurretState.h"
#include "platform/Profile.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Metres per inch: 1 in gives 0.0254. It scales the outline's points, the extents and the tool
// positions read from the program INI.
constexpr double kInch = 25.4 / 1000;
// A tool whose outline has more points than this gets no model at all; the outline is not cut
// short.
constexpr int kMaxOutline = 100;

// The prism of the outline (inches): face vertices 1..c at z 0.001, c+1..2c at -0.001, both faces in both
// windings, the sides between consecutive points (the closing side left open).
gfx::ClumpPtr ToolPrism(const std::vector<ToolPoint>& outline)
{
    // Faces name vertices by number, counted from 1 in the order they are added, so the front ring
    // must be added before the back one. With c = 4 the front is 1..4 and the back 5..8.
    const int c = int(outline.size());
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setGeometrySampling(4);
    m.setLightSampling(1);
    for (float z : {0.001f, -0.001f})
        for (const ToolPoint& p : outline) m.vertex({float(p.x * kInch), float(p.y * kInch), z});
    const auto count = static_cast<std::size_t>(c);
    std::vector<int> front(count), back(count);
    for (int i = 0; i < c; ++i) {
        front[std::size_t(i)] = i + 1;
        back[std::size_t(i)] = c + i + 1;
    }
    m.setColor(0.9f, 0.9f, 0);
    m.polygon(front);
    std::vector<int> reversed(back.rbegin(), back.rend());
    m.polygon(reversed);
    reversed.assign(front.rbegin(), front.rend());
    m.polygon(reversed);
    m.polygon(back);
    m.setColor(0.8f, 0.8f, 0);
    // With c = 4 and a = 1 the side has the corners 1, 2, 5 and 6: two triangles seen from one
    // side, then the same two with the winding reversed. The loop makes c - 1 sides.
    for (int a = 1; a < c; ++a) {
        const int b = a + 1, a2 = a + c, b2 = b + c;
        m.triangle(b, a, a2);
        m.triangle(a2, b2, b);
        m.triangle(a2, a, b);
        m.triangle(b, b2, a2);
    }
    return m.endClump();
}

gfx::ClumpPtr HolderBlock(gfx::Vec3 size, gfx::Color color, gfx::Vec3 shift)
{
    // The shift is made before the block is added, so it moves the block inside its clump. The
    // joint set later in BuildStationToolModel3D comes on top of it.
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setGeometrySampling(4);
    m.setLightSampling(1);
    m.setColor(color.r, color.g, color.b);
    m.translate(shift);
    m.block(size);
    return m.endClump();
}

void PlaceToolPart(gfx::Clump& part, gfx::Vec3 at, gfx::Vec3 axis = {0, 0, 1}, float degrees = 0)
{
    // The turn is put before the translation: the part turns about its own origin and then moves
    // to `at`, so `at` is in the holder's axes whatever the angle.
    part.setJoint(gfx::Matrix::translation(at));
    if (degrees != 0) part.transformJoint(gfx::Matrix::rotation(axis, degrees), gfx::Combine::Precat);
}

}  // namespace

int LatheScene::BuildToolPost3D()
{
    // Fits the post or sets the turret's mount first and then builds the tool models, which hang
    // on holders looked up by tag. Returns 0 when the mount, the slide or the post's shape is
    // missing, and then no tool model is touched. The result of the model update itself is not
    // passed on.
    const plat::Profile settings(programIni_);
    const double ttPos = settings.GetDouble("Graphic", "TTPos", 0) / 1000;
    const bool turret = TurretEnabled();
    if (turret) {
        // The Kavlathe's turret sits on its slide; its part 76 is the tailstock's quill.
        if (!kav_) {
            gfx::Clump* mount = Find(76);
            if (!mount) return 0;
            mount->setJoint(gfx::Matrix::translation({0, float(ttPos), 0}));
        }
    } else {
        const int slideTag = kav_ ? 2 : 3;
        // Tag 100 is the post of an earlier call, so a second call replaces it instead of adding
        // another. These parts go before the slide and the shape are looked for, so they are gone
        // even when 0 is returned.
        for (int tag : kav_ ? std::vector<int>{100, 19, 24, 25, 26} : std::vector<int>{100, 76, 77, 78, 79, 80})
            DestroyTagged(tag);
        gfx::Clump* slide = Find(slideTag);
        if (!slide) return 0;
        gfx::ClumpPtr post = gfx::readShape(kav_ ? "KvlManualTool.rwx" : "ZorlatheManualTool.rwx");
        if (!post) return 0;
        post->setTag(100);
        gfx::Clump* placed = slide->addChild(std::move(post));
        if (kav_) {
            const int pos = settings.GetInt("Graphic", "ToolPostPos", 0);
            const int angle = settings.GetInt("Graphic", "ToolPostAngle", 0);
            gfx::Vec3 at{0, 0, 0};
            // Positions 0, 1 and 2 give y = -0.1, 0 and 0.1; another value leaves the post at the
            // slide's origin, still turned.
            if (pos >= 0 && pos <= 2) at = {-0.056f, 0.1f * float(pos - 1), 0.0158f};
            PlaceToolPart(*placed, at, {0, 0, 1}, float(-90 - angle));
        } else {
            const float x = settings.GetInt("Graphic", "ToolPostSide", 0) == 0 ? -0.0189f : 0.0189f;
            const float angle = float(settings.GetDouble("Graphic", "ToolPostAngle", 0));
            PlaceToolPart(*placed, {x, float(ttPos - 0.084), 0.01074f}, {0, 0, 1}, -angle);
        }
    }
    UpdateToolModels3D();
    if (turret) ShowTurretStation3D(-1);
    return 1;
}

int LatheScene::UpdateToolModels3D()
{
    // Rebuilds every station or both post positions and notes the tool that cuts in the record:
    // its model's handle in reserved[0], its shape index in uniformScale. The fields are cleared
    // first, so a tool that stands in no station leaves no handle of a destroyed model behind.
    sim3d::WyObjectData* record = Record();
    if (edition_ == 0 || !record) return 0;
    record->size1 = 1.0f;
    record->size2 = 0;
    record->size3 = 0;
    record->uniformScale = 0;
    record->reserved[0] = 0;
    const int current = context_ ? context_->currentTool.load() : 0;
    const CTToolLibrary* library = GetLatheToolLibrary();
    auto shapeIndex = [library](int t) { return library && t > 0 ? library->GetTool(t).GetShapeIndex() : 0; };
    const TurretState* state = context_ ? context_->turret : nullptr;
    if (TurretEnabled()) {
        for (int n = 0; n < kTurretStationCount; ++n) {
            const int t = state ? state->stationTools[std::size_t(n)].load() : 0;
            gfx::Clump* model = BuildStationToolModel3D(n, t);
            // A station with tool 0 returns no model, so it cannot match a current tool of 0. When
            // two stations hold the current tool, the later one is recorded.
            if (t == current && model) {
                record->reserved[0] = std::int32_t(model->handle());
                record->uniformScale = shapeIndex(t);
            }
        }
    } else {
        const int d = plat::Profile(programIni_).GetInt("Graphic", "ToolPostToolDirect", 0) == 0 ? 0 : 1;
        // Only one post position carries a tool: -1 switches the other position's holder off, and
        // the current tool is then built in position d.
        BuildStationToolModel3D(d == 0 ? 1 : 0, -1);
        gfx::Clump* model = BuildStationToolModel3D(d, current);
        record->reserved[0] = model ? std::int32_t(model->handle()) : 0;
        record->uniformScale = shapeIndex(current);
    }
    return 1;
}

gfx::Clump* LatheScene::BuildStationToolModel3D(int p, int t)
{
    // The old tool and block go before any check, so a null return leaves the position empty.
    // Holders are 101 + p, tools 111 + p and blocks 121 + p: p has to stay below 10, or a holder's
    // tag would equal another position's tool tag.
    DestroyTagged(111 + p);
    DestroyTagged(121 + p);
    gfx::Clump* h = Find(101 + p);
    if (!h) return nullptr;
    const bool turret = TurretEnabled();
    if (turret) {
        if (t == 0) return nullptr;
    } else {
        if (p < 0 || p > 1) return nullptr;
        gfx::Clump* second = Find(131 + p);
        if (!second) return nullptr;
        // On the post the holder and its companion 131 + p are switched together; any tool number
        // but -1 turns both on, even if no model follows.
        const int state = t == -1 ? gfx::kClumpOff : gfx::kClumpOn;
        second->setStateAll(state);
        h->setStateAll(state);
        if (t == -1) return nullptr;
    }
    const CTToolLibrary* library = GetLatheToolLibrary();
    if (!library || t < 0) return nullptr;
    const CTTool tool = library->GetTool(t);
    ToolExtents extents;
    // Without extents these stay 0 and the tool is placed by the fixed distances alone. Otherwise
    // e and w are the outline's least and greatest x, and u is minus its height, so subtracting u
    // below adds the height.
    float e = 0, u = 0, w = 0, span = 0;
    if (tool.GetExtents(extents)) {
        e = float(extents.minX * kInch);
        u = float(-(extents.maxY - extents.minY) * kInch);
        w = float(extents.maxX * kInch);
        span = float((extents.minY + extents.maxY) * kInch);
    }
    std::vector<ToolPoint> outline;
    tool.GetShapeData(outline);
    if (outline.empty() || int(outline.size()) > kMaxOutline) return nullptr;
    gfx::ClumpPtr prism = ToolPrism(outline);
    if (!prism) return nullptr;
    prism->setTag(111 + p);

    const plat::Profile settings(programIni_);
    PairXZ at;
    if (turret)
        GetProfileVectorXZ(settings, "Graphic", ("ToolPosSt" + std::to_string(p + 1)).c_str(), at);
    else
        GetProfileVectorXZ(settings, "Graphic", "ToolPosOnPost", at);
    // The setting's axes are swapped for the holder: its z becomes the distance along the holder's
    // x, its x the distance along y.
    const float px = float(at.z * kInch), py = float(at.x * kInch);
    gfx::Clump* solid = h->addChild(std::move(prism));
    const bool even = p % 2 == 0;
    gfx::ClumpPtr block;
    gfx::Vec3 blockAt;
    const gfx::Color dark{0.2f, 0.2f, 0.2f};
    if (turret) {
        // Taking e off puts the outline's left edge at a fixed x: with px = 0 it stands at
        // -0.0035, or -0.007 on the Kavlathe, whatever the tool's width.
        const float A = even ? (kav_ ? -0.007f : -0.0035f) - e : 0;
        const float B = even ? (kav_ ? 0.020892f : 0.012f) - u : 0;
        if (even) {
            // The radial tools of the cutting stations. A holder's y runs out from the turret's axis, towards the
            // stock at the station that cuts: the tool is turned over in its holder so that its tip, not its back,
            // stands outermost (it takes the same room, from B out), and its cutting face (1 mm in front of its
            // middle) lies on the holder's plane, which passes through the spindle's axis, so that the tool turns
            // the radius the slide sets.
            PlaceToolPart(*solid, {A - px, py + B + span, 0.001f}, {1, 0, 0}, 180);
        } else {
            PlaceToolPart(*solid, {A - px, py + B, 0});
        }
        if (!even) {
            block = HolderBlock({0.008f, 0.008f, 0.008f}, dark, {0, 0, 0});
        } else if (kav_) {
            block = HolderBlock({std::fabs(px) + 0.012f, std::max(py, 0.0f) + 0.004f, 0.012f}, dark, {-0.001f, 0, -0.001f});
            blockAt = {-px / 2, py / 2 + 0.022892f, 0};
        } else {
            // The block grows with the tool's offset while its inner edges stay put. With px = py
            // = 0.01 it is 0.017 wide about x = -0.005 (-0.0135 to 0.0035) and 0.014 high about y
            // = 0.019 (0.012 to 0.026). A negative py only moves it, as the height never falls
            // below 0.004.
            block = HolderBlock({std::fabs(px) + 0.007f, std::max(py, 0.0f) + 0.004f, 0.005f}, dark, {0, 0, -0.001f});
            blockAt = {-px / 2, py / 2 + 0.014f, 0};
        }
    } else if (kav_) {
        if (p == 0) {
            // The quarter turn brings the outline's x onto the holder's y, which is why its
            // greatest x, w, enters the y offset here.
            PlaceToolPart(*solid, {-0.038f - px, w - 0.006f - py, 0}, {0, 0, 1}, -90);
            block = HolderBlock({std::fabs(px) + 0.004f, std::max(py, 0.0f) + 0.012f, 0.012f}, dark, {0, 0, 0});
            blockAt = {-0.04f - px / 2, -py / 2, 0};
        } else {
            PlaceToolPart(*solid, {-0.006f - e - px, 0.038f - u + py, 0});
            block = HolderBlock({std::fabs(px) + 0.012f, std::max(py, 0.0f) + 0.004f, 0.012f}, dark, {0, 0, 0});
            blockAt = {-px / 2, py / 2 + 0.04f, 0};
        }
        const int toolPos = settings.GetInt("Graphic", "ToolPostToolPos", 0);
        // setJoint replaces the holder's joint, so repeated rebuilds do not add up turns. The tool
        // and block turn along as its children.
        if (toolPos == 0 && p == 1) h->setJoint(gfx::Matrix::rotation({1, 0, 0}, 180));
        if (toolPos == 1 && p == 0) h->setJoint(gfx::Matrix::rotation({0, 1, 0}, 180));
    } else {
        const float A = -0.016f - px;
        // Position 1 mirrors position 0 across the holder's x axis: the same distance with its
        // sign changed, and the tool turned over by 180 degrees.
        const float B = p == 0 ? 0.016f - u + py : u - 0.016f - py;
        PlaceToolPart(*solid, {A, B, 0.0125f}, {1, 0, 0}, p == 0 ? 0.0f : 180.0f);
        block = HolderBlock({std::fabs(px) + 0.007f, std::max(py, 0.0f) + 0.004f, 0.006f}, {0.6f, 0.6f, 0.6f}, {0, 0, 0});
        const float y = std::max(py, 0.0f) / 2 + 0.018f;
        blockAt = {-0.0125f - px / 2, p == 0 ? y : -y, 0.0145f};
    }
    if (block) {
        block->setTag(121 + p);
        gfx::Clump* b = h->addChild(std::move(block));
        b->setJoint(gfx::Matrix::translation(blockAt));
    }
    // The holder owns the model; the pointer holds only until the next build of this position
    // destroys it.
    return solid;
}
