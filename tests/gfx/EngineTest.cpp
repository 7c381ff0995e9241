/*
 * Checks opening and closing the engine, the textures remembered in between, and the error code
 * that failing calls leave behind. The engine is shared by the whole process, so a test that opens
 * it also closes it. Files are found by name through the shape path, which a Resources object
 * points at its own folder while a test runs. The error code stays until something overwrites it,
 * so tests set it to a known value before the calls they examine.
 */
#include "gfx/Engine.h"

#include "gfx/Camera.h"
#include "gfx/Modeller.h"
#include "gfx/Raster.h"
#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"
#include "gfx/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace gfx;
namespace fs = std::filesystem;

namespace {

// A folder on the shape path with one 1 x 1 texture and one malformed shape.
struct Resources {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("wkav-gfx-engine-" + std::to_string(::getpid()));
    // Read before the constructor body replaces the path, so that the destructor can put it back.
    std::string saved = shapePath().get();
    Resources()
    {
        fs::create_directories(dir);
        // 54 bytes of headers, then one 24-bit pixel stored blue, green, red as 9, 8, 7 and a zero
        // that pads the row to four bytes: 58 in all.
        const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                     24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 0};
        std::ofstream(dir / "dot.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
        // Malformed because the vertex has two coordinates instead of three.
        std::ofstream(dir / "bad.rwx") << "shape 1\nclump\nvertex 1 2\nend\n";
        ::mkfifo((dir / "fifo.bmp").c_str(), 0600);
        shapePath().set(dir.string(), ShapePath::Mode::Replace);
    }
    ~Resources()
    {
        shapePath().set(saved, ShapePath::Mode::Replace);
        // Without this a later test could be handed a texture whose file is already gone.
        Texture::clearCache();
        fs::remove_all(dir);
    }
};

}  // namespace

TEST(Engine, OpensOnTheKnownDevicesOnly)
{
    for (const char* device : {"MSWindows", "MSWindowsWinG", "NullDevice"}) {
        EXPECT_TRUE(Engine::open(device)) << device;
        EXPECT_TRUE(Engine::isOpen());
        EXPECT_EQ(Engine::device(), device);
        EXPECT_TRUE(Engine::close());
        EXPECT_FALSE(Engine::isOpen());
        EXPECT_EQ(Engine::device(), "");
    }
    setLastError(kErrorNone);
    EXPECT_FALSE(Engine::close());
    EXPECT_EQ(lastError(), kErrorNotOpen);
    EXPECT_FALSE(Engine::open("mswindows"));  // device names are exact
    EXPECT_EQ(lastError(), kErrorBadValue);
    EXPECT_FALSE(Engine::isOpen());
}

TEST(Engine, ClosingForgetsTheTexturesLoadedByName)
{
    Resources res;
    ASSERT_TRUE(Engine::open("NullDevice"));
    TexturePtr before = Texture::load("DOT.BMP");
    ASSERT_TRUE(before);
    EXPECT_EQ(Texture::load("dot.bmp"), before);
    EXPECT_TRUE(Engine::close());
    // Still alive in the caller's hands, but a new engine loads the file afresh.
    TexturePtr after = Texture::load("dot.bmp");
    ASSERT_TRUE(after);
    // The old texture is still held, so its address cannot be reused and a different pointer
    // proves a second load.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->raster().pixel(0, 0), (Rgba{7, 8, 9, 255}));
}

TEST(LastError, FailingOperationsRecordWhy)
{
    Resources res;
    struct Case {
        const char* name;
        std::function<bool()> fails;  // true when the operation failed
        int code;
    };
    const Case cases[] = {
        {"shape not on the path", [] { return !readShape("none.rwx"); }, kErrorFileNotFound},
        {"malformed shape", [] { return !readShape("BAD.RWX"); }, kErrorBadFile},
        {"raster file missing", [] { return !readBmpFile("/nonexistent/x.bmp"); }, kErrorFileNotFound},
        {"malformed raster", [] { return !decodeBmp(std::vector<std::uint8_t>{'B', 'M'}); }, kErrorBadFile},
        // Names of things that are not files must neither hang nor fill the memory.
        {"shape named after a device", [] { return !readShape("/dev/zero"); }, kErrorFileNotFound},
        {"shape named after a folder", [] { return !readShape("/tmp"); }, kErrorFileNotFound},
        {"texture named after a fifo", [] { return !Texture::load("fifo.bmp"); }, kErrorFileNotFound},
        {"texture missing", [] { return !Texture::load("none.bmp"); }, kErrorFileNotFound},
        {"end without begin", [] { return !Modeller().endClump(); }, kErrorModelling},
        {"camera without pixels", [] { return !Camera::create(0, 10); }, kErrorBadValue},
        {"screen beyond memory", [] { return !Camera::create(kMaxCameraSide + 1, 10); }, kErrorOutOfMemory},
        {"unknown device", [] { return !Engine::open("Printer"); }, kErrorBadValue},
    };
    for (const auto& c : cases) {
        // Neighbouring cases often expect the same code; without the reset one could pass on what
        // the case before it left.
        setLastError(kErrorNone);
        EXPECT_TRUE(c.fails()) << c.name;
        EXPECT_EQ(lastError(), c.code) << c.name;
    }
    // Success leaves the code alone.
    setLastError(kErrorBadFile);
    EXPECT_TRUE(Camera::create(4, 4));
    EXPECT_EQ(lastError(), kErrorBadFile);
}

TEST(LastErrorThreads, EachThreadKeepsItsOwn)
{
    setLastError(kErrorNone);
    int other = -1;
    std::thread t([&] {
        EXPECT_FALSE(Camera::create(0, 0));
        other = lastError();
    });
    // The thread writes `other`, so it may be read only after the join.
    t.join();
    EXPECT_EQ(other, kErrorBadValue);
    EXPECT_EQ(lastError(), kErrorNone);
}
