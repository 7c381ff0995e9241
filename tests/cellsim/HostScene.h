#pragma once
// What the control program adds to the mill's cell, done here as it does it, for the cell tests and
// benchmarks: the stand-in shapes in a RESOURCE folder, the Zormill cell file with some keys changed,
// the pneumatic vise on the table, the stock as a height-grid mesh in the vise and the tool in the
// spindle, with the fields of the machine's record the cut reads.
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include "platform/Profile.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace celltest {

namespace fs = std::filesystem;

// Copies every stand-in shape and bitmap of resources/shapes (with the lettering's glyph folders) into the folder.
inline void copyStandInShapes(const fs::path& resourceFolder)
{
    fs::create_directories(resourceFolder);
    for (const auto& e : fs::directory_iterator(fs::path(WKAV_SOURCE_DIR) / "resources/shapes"))
        if (e.path().extension() != ".md")
            fs::copy(e.path(), resourceFolder / e.path().filename(),
                     fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

using KeyChange = std::tuple<std::string, std::string, std::string>;  // section, key, value

// A cell file of resources/cells copied into the folder with the keys changed; its path.
inline fs::path copyCellFile(const fs::path& folder, const std::string& name, const std::vector<KeyChange>& changes = {})
{
    const fs::path to = folder / name;
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells" / name, to, fs::copy_options::overwrite_existing);
    plat::ProfileBatch batch;
    for (const auto& [section, key, value] : changes) batch.WriteString(section, key, value);
    if (!batch.Empty()) plat::Profile(to).Apply(batch);
    return to;
}

// The dual-axis pneumatic vise on the table as the control program places it (ViseX and ViseY 0),
// jaws open.
inline gfx::Clump* addPneumaticVise(gfx::Clump& machine)
{
    gfx::ClumpPtr shape = gfx::readShape("PneuVise.rwx");
    gfx::Clump* table = machine.findTagged(2);
    if (!shape || !table) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.embed(std::move(shape));
    gfx::ClumpPtr vise = m.endClump();
    vise->setTag(200);
    vise->setJoint(gfx::Matrix::translation({-0.277086f + 0.139f, 0.124264f, -0.0238776f}));
    vise->findTagged(201)->setJoint(gfx::Matrix::translation({-0.125f, 0, 0}));
    vise->findTagged(202)->setJoint(gfx::Matrix::translation({0, 0, 0.08f}));
    return table->addChild(std::move(vise));
}

// The stock of length x height x width (metres) as a grid of `nx` x `nz` cells over its top, the
// four bottom corners 0.0001 up and the four side strips, tagged 400 and standing in the pneumatic
// vise; its clump and vertex count go into the machine's record.
inline gfx::Clump* addStockMesh(gfx::Clump& vise, sim3d::WyObjectData& record, float l, float h, float w, int nx, int nz)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(400);
    m.setSurface(0.6f, 0.2f, 0.1f);
    m.setColor(1, 0, 0);
    auto top = [&](int i, int j) { return i * (nx + 1) + j + 1; };
    for (int i = 0; i <= nz; ++i)
        for (int j = 0; j <= nx; ++j) m.vertex({-l / 2 + float(j) * l / float(nx), h, -w / 2 + float(i) * w / float(nz)});
    const float b = 0.0001f;
    const int c0 = m.vertex({-l / 2, b, -w / 2}), c1 = m.vertex({-l / 2, b, w / 2});
    const int c2 = m.vertex({l / 2, b, w / 2}), c3 = m.vertex({l / 2, b, -w / 2});
    std::vector<std::vector<int>> strips(4);
    auto pair = [&](int strip, int topIndex) {
        gfx::Vec3 t = m.current()->vertex(topIndex);
        strips[std::size_t(strip)].push_back(m.vertex({t.x, b, t.z}));
        strips[std::size_t(strip)].push_back(m.vertex(t));
    };
    for (int i = 0; i <= nz; ++i) pair(0, top(i, 0));
    for (int j = 0; j <= nx; ++j) pair(1, top(nz, j));
    for (int i = nz; i >= 0; --i) pair(2, top(i, nx));
    for (int j = nx; j >= 0; --j) pair(3, top(0, j));
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < nx; ++j) {
            const int a = top(i, j), bb = top(i, j + 1), c = top(i + 1, j), d = top(i + 1, j + 1);
            m.triangle(d, bb, c);
            m.triangle(bb, a, c);
        }
    m.quad(c3, c2, c1, c0);
    for (const std::vector<int>& s : strips)
        for (std::size_t k = 0; k + 3 < s.size(); k += 2) m.quad(s[k + 2], s[k + 3], s[k + 1], s[k]);
    gfx::ClumpPtr stock = m.endClump();
    stock->setJoint(gfx::Matrix::translation({l / 2 - 0.077f, 0.012f, 0.043f - w / 2}));
    record.solidText = stock->vertexCount();
    gfx::Clump* added = vise.addChild(std::move(stock));
    record.linkedObject = std::int32_t(added->handle());
    return added;
}

// A tool read from its shape into the spindle's mount, scaled as the control program scales it:
// (4 x diameter, length, 4 x diameter) in inches. The record gets the tool's kind, scale, clump and
// the corner radius or taper (metres, radians) given.
inline gfx::Clump* addTool(gfx::Clump& machine, sim3d::WyObjectData& record, const std::string& shape, int kind,
                           float diameterInch, float lengthInch, float corner = 0, float taper = 0)
{
    gfx::Clump* mount = machine.findTagged(111);
    gfx::ClumpPtr tool = gfx::readShape(shape);
    if (!mount || !tool) return nullptr;
    tool->transformJoint(gfx::Matrix::scaling({4 * diameterInch, lengthInch, 4 * diameterInch}), gfx::Combine::Postcat);
    gfx::Clump* added = mount->addChild(std::move(tool));
    record.uniformScale = kind;
    record.size1 = 4 * diameterInch;
    record.size2 = corner;
    record.size3 = taper;
    record.reserved[0] = std::int32_t(added->handle());
    return added;
}

}  // namespace celltest
