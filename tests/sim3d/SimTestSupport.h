#pragma once
// The engine under test: a fake windowing layer, a recording host, a virtual clock and a message
// channel of its own, a program folder with a RESOURCE folder of small shapes, and helpers that
// open render windows and place objects.
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/testing/FakeWindowSystem.h"
#include "sim3d/engine/testing/RecordingSimHost.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"
#include "gfx/Texture.h"

#include "platform/Clock.h"
#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace simtest {

namespace fs = std::filesystem;

// A part: a block of the given size with a tag, and its children.
inline gfx::ClumpPtr part(int tag, float size = 0.1f, std::initializer_list<gfx::ClumpPtr*> children = {})
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.block({size, size, size});
    gfx::ClumpPtr c = m.endClump();
    for (gfx::ClumpPtr* child : children) c->addChild(std::move(*child));
    return c;
}

// A part whose first face carries a polygon tag (a labelled face).
inline gfx::ClumpPtr labelledPart(int tag, int faceTag)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.setPolygonTag(faceTag);
    m.block({0.1f, 0.1f, 0.1f});
    return m.endClump();
}

// A chain of parts, each under the previous: tags in order.
inline gfx::ClumpPtr chain(std::initializer_list<int> tags)
{
    gfx::ClumpPtr root;
    gfx::Clump* last = nullptr;
    for (int tag : tags) {
        gfx::ClumpPtr p = part(tag);
        gfx::Clump* raw = p.get();
        if (!root)
            root = std::move(p);
        else
            last->addChild(std::move(p));
        last = raw;
    }
    return root;
}

// A flat group: a root tagged `rootTag` with one child per tag.
inline gfx::ClumpPtr group(int rootTag, std::initializer_list<int> tags)
{
    gfx::ClumpPtr root = part(rootTag);
    for (int tag : tags) root->addChild(part(tag));
    return root;
}

// An uncompressed 24-bit BMP of one colour.
inline void writeBmp(const fs::path& file, int w = 2, int h = 2)
{
    fs::create_directories(file.parent_path());
    const int row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    std::string b(std::size_t(size), '\0');
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[std::size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, std::uint32_t(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    for (int i = 54; i < size; ++i) b[std::size_t(i)] = char(0x80);
    std::ofstream(file, std::ios::binary) << b;
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/wkav-sim3d-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder = made;
        resources = folder / "RESOURCE";
        fs::create_directories(resources);
        savedShapePath = gfx::shapePath().get();
        writeShape("ANALOG.RWX", part(1));
        sim3d::resetGlobals();
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = &ui;
        g.host = &host;
        g.clock = &clock;
        g.channel = &channel;
        g.cellSimulationFactory = nullptr;
        g.cellCommands.clear();
        g.programFolder = folder.string() + "/";
        g.systemFolder = (folder / "system").string();
        gfx::Texture::clearCache();
    }

    void TearDown() override
    {
        sim3d::resetGlobals();
        sim3d::EngineGlobals& g = sim3d::globals();
        g.windows = nullptr;
        g.host = nullptr;
        g.clock = &plat::SystemClock::instance();
        g.channel = &plat::MessageChannel::global();
        g.cellSimulationFactory = nullptr;
        g.cellCommands.clear();
        gfx::shapePath().set(savedShapePath, gfx::ShapePath::Mode::Replace);
        gfx::Texture::clearCache();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A shape in the RESOURCE folder (names may hold folders, "Text/065.RWX").
    void writeShape(const std::string& name, const gfx::ClumpPtr& clump)
    {
        fs::path file = resources / name;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(gfx::writeShape(file.string(), *clump)) << name;
    }
    void writeFile(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Opens a render window of the mode in a new host window; the window is current.
    sim3d::RenderWindow* open(int mode, const std::string& file = "", int option = 0)
    {
        container = ui.addHostWindow();
        window = sim3d::CreateRenderWindow(container, mode, file, option);
        return window;
    }
    sim3d::SimContext& ctx() { return *window->context(); }
    // Runs a host command as the host's copy data does.
    void command(const std::string& text) { window->hostCommand(text); }

    fs::path folder, resources;
    std::string savedShapePath;
    sim3d::testing::FakeWindowSystem ui;
    sim3d::testing::RecordingSimHost host;
    plat::VirtualClock clock;
    plat::MessageChannel channel;
    sim3d::WindowId container = 0;
    sim3d::RenderWindow* window = nullptr;
};

}  // namespace simtest
