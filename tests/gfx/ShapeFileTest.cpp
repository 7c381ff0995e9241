/*
 * Checks the text format for clump hierarchies and the search path that finds its files. A shape
 * built with the modeller is written, read back and compared clump by clump, while malformed texts
 * must give null and an error naming the line. Tests that touch files do so inside a scratch
 * folder object, which takes over the global shape path on construction and gives it back on
 * destruction. Since that path and the texture cache are shared by the whole process, such objects
 * must be nested and not overlap in any other way.
 */
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"

#include "GfxTestUtil.h"

#include <filesystem>
#include <fstream>

using namespace gfx;
namespace fs = std::filesystem;

namespace {

// A scratch folder that also owns the process-wide shape path while the test runs.
struct ShapeFolder {
    fs::path dir;
    std::string saved;
    explicit ShapeFolder(const char* name)
        : dir(fs::temp_directory_path() / (std::string("wkav-gfx-") + name + "-" + std::to_string(::getpid())))
    {
        // Clears what an earlier run with the same process id may have left. Two folders alive at
        // once therefore need different names, or the second would delete the files of the first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Saved before the path is replaced. With nested folders the inner one saves the outer
        // one's path, and destruction in reverse order unwinds them correctly.
        saved = shapePath().get();
        shapePath().set(dir.string(), ShapePath::Mode::Replace);
        Texture::clearCache();
    }
    ~ShapeFolder()
    {
        shapePath().set(saved, ShapePath::Mode::Replace);
        // Cached textures were looked up under the path that has just been dropped, so they must
        // not outlive it.
        Texture::clearCache();
        fs::remove_all(dir);
    }
    void write(const fs::path& rel, const std::string& text) const
    {
        fs::create_directories((dir / rel).parent_path());
        // Binary mode keeps line ends exactly as given, and the temporary stream closes at the end
        // of the statement, so the file is complete before anything reads it.
        std::ofstream(dir / rel, std::ios::binary) << text;
    }
};

ClumpPtr sampleShape()
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(2);
    m.setColor(0.25f, 0.5f, 0.75f);
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.vertex({0, 0, 0});
    m.block({0.1f, 0.2f, 0.3f});
    m.setPolygonTag(1);
    m.setOpacity(0.4f);
    m.setLightSampling(2);
    m.setTextureMode(2);
    // The raster is empty because only the name matters here: the comparison looks at texture
    // names, not at pixels.
    m.setTexture(std::make_shared<Texture>("Textures\\dio.bmp", Raster()));
    m.disc(0.2f, -0.05f, 5);
    m.beginChild();
    m.setClumpTag(201);
    m.setTexture(TexturePtr());
    m.sphere(0.01f, 6);
    m.endChild();
    ClumpPtr c = m.endClump();
    // A rotation and a value as small as 1e-7 give matrix entries that come back equal only if the
    // text keeps full float precision.
    c->findTagged(201)->setJoint(Matrix::rotation({1, 2, 3}, 33) * Matrix::translation({0.1f, 1e-7f, -3}));
    return c;
}

void expectSameClump(const Clump& a, const Clump& b)
{
    EXPECT_EQ(a.tag(), b.tag());
    EXPECT_EQ(a.joint(), b.joint());
    EXPECT_EQ(a.vertices().size(), b.vertices().size());
    // Vertices and polygons count from 1, children from 0. The smaller count bounds the loop
    // because a size mismatch above is reported without stopping.
    for (int i = 1; i <= std::min(a.vertexCount(), b.vertexCount()); ++i) EXPECT_EQ(a.vertex(i), b.vertex(i));
    // Stops this call on a mismatch, so the loop below cannot index past the shorter list.
    ASSERT_EQ(a.polygonCount(), b.polygonCount());
    for (int i = 1; i <= a.polygonCount(); ++i) {
        const Polygon &p = a.polygon(i), &q = b.polygon(i);
        EXPECT_EQ(p.vertices, q.vertices);
        EXPECT_EQ(p.uvs, q.uvs);
        EXPECT_EQ(p.tag, q.tag);
        EXPECT_EQ(p.color, q.color);
        EXPECT_EQ(p.surface, q.surface);
        EXPECT_EQ(p.opacity, q.opacity);
        EXPECT_EQ(p.lightSampling, q.lightSampling);
        EXPECT_EQ(p.textureMode, q.textureMode);
        EXPECT_EQ(p.texture ? p.texture->name() : "", q.texture ? q.texture->name() : "");
    }
    ASSERT_EQ(a.childCount(), b.childCount());
    for (int i = 0; i < a.childCount(); ++i) expectSameClump(*a.child(i), *b.child(i));
}

}  // namespace

TEST(ShapeFile, WriteThenReadGivesTheSameHierarchy)
{
    ShapeFolder folder("roundtrip");
    ClumpPtr shape = sampleShape();
    // Writing takes a full path, whereas reading below takes a bare name and finds it through the
    // shape path.
    ASSERT_TRUE(writeShape((folder.dir / "Sample.rwx").string(), *shape));
    std::string error;
    ClumpPtr back = readShape("SAMPLE.RWX", &error);  // case ignored
    ASSERT_TRUE(back) << error;
    expectSameClump(*shape, *back);
    // Written again, the text is the same.
    EXPECT_EQ(formatShape(*back), formatShape(*shape));
}

TEST(ShapeFile, MissingFileGivesNullWithAReason)
{
    ShapeFolder folder("missing");
    std::string error;
    EXPECT_EQ(readShape("ENDMILL.RWX", &error), nullptr);
    EXPECT_NE(error.find("ENDMILL.RWX"), std::string::npos);
    // The writer does not create missing folders; it reports failure instead.
    EXPECT_FALSE(writeShape((folder.dir / "no-such-folder" / "x.rwx").string(), *sampleShape()));
}

TEST(ShapeFile, MalformedTextIsRefusedWithTheLine)
{
    struct Case {
        const char* text;
        const char* line;
    };
    // A face line holds a tag, a corner count and that many vertex numbers from 1. So "face 0 3 1
    // 2 3" fails with two vertices, and "face 0 3 1 1 1 1" fails for one number too many. Where a
    // clump is left open or the text is empty, the expected line number is left unspecified.
    const Case cases[] = {
        {"", "line"},
        {"solid 1\nclump\nend\n", "line 1"},
        {"shape 2\nclump\nend\n", "line 1"},
        {"shape 1\nvertex 0 0 0\n", "line 2"},
        {"shape 1\nclump\nvertex 0 0\nend\n", "line 3"},
        {"shape 1\nclump\nvertex 0 0 nan\nend\n", "line 3"},
        {"shape 1\nclump\nvertex 0 0 0\nvertex 1 0 0\nface 0 3 1 2 3\nend\n", "line 5"},
        {"shape 1\nclump\nvertex 0 0 0\nface 0 3 1 1 1 1\nend\n", "line 4"},
        {"shape 1\nclump\nvertex 0 0 0\nface 0 -5\nend\n", "line 4"},
        {"shape 1\nclump\ntag x\nend\n", "line 3"},
        {"shape 1\nclump\njoint 1 0 0\nend\n", "line 3"},
        {"shape 1\nclump\nwobble\nend\n", "line 3"},
        {"shape 1\nclump\nclump\nend\n", "line"},
        {"shape 1\nclump\nend\nclump\nend\n", "line 4"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(parseShape(c.text, &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
    }
    std::string deep = "shape 1\n";
    for (int i = 0; i < 100; ++i) deep += "clump\n";
    EXPECT_EQ(parseShape(deep), nullptr);
}

TEST(ShapeFile, ReadsCommentsCrLfUvAndTextures)
{
    ShapeFolder folder("features");
    // Mixes a comment before the header, a blank line, CR LF ends, indentation and keywords in
    // either case. The first texture name contains a space, so a name cannot end at the first
    // blank.
    const std::string text =
        "# a plate\r\nSHAPE 1\r\n\r\nclump\r\n  Tag 12\r\n  vertex 0 0 0\r\n  vertex 1 0 0\r\n  vertex 1 0 1\r\n"
        "  texture Textures\\Plate Top.bmp\r\n  face 3 3 1 2 3 uv 0 0 1 0 1 1\r\n  texture t\r\n  face 0 3 1 2 3\r\nend\r\n";
    std::string error;
    ClumpPtr c = parseShape(text, &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->tag(), 12);
    ASSERT_EQ(c->polygonCount(), 2);
    EXPECT_EQ(c->polygon(1).tag, 3);
    EXPECT_EQ(c->polygon(2).texture->name(), "t");  // a name that also occurs in the keyword
    // Polygons count from 1 but their uv list from 0, so this is the third pair, "1 1".
    EXPECT_EQ(c->polygon(1).uvs[2], (Uv{1, 1}));
    ASSERT_TRUE(c->polygon(1).texture);
    EXPECT_EQ(c->polygon(1).texture->name(), "Textures\\Plate Top.bmp");  // kept even when missing
    EXPECT_TRUE(c->polygon(1).texture->raster().empty());
}

TEST(ShapePath, ReplaceAppendAndFirstFolderWins)
{
    ShapeFolder a("path-a");
    ShapeFolder b("path-b");  // now owns the path
    a.write("Tools/EndMill.rwx", "shape 1\nclump\ntag 1\nend\n");
    b.write("tools/ENDMILL.RWX", "shape 1\nclump\ntag 2\nend\n");
    b.write("Only.rwx", "shape 1\nclump\ntag 3\nend\n");
    shapePath().set(a.dir.string(), ShapePath::Mode::Replace);
    shapePath().set(b.dir.string(), ShapePath::Mode::Append);
    // Appending puts the folder last, after a semicolon, and that order decides which of two
    // matching files is used.
    EXPECT_EQ(shapePath().get(), a.dir.string() + ";" + b.dir.string());
    ClumpPtr first = readShape("tools\\endmill.rwx");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag(), 1);
    // Only the second folder has this file, so the search has to go on after the first one fails.
    ClumpPtr second = readShape("only.RWX");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->tag(), 3);
    shapePath().set(b.dir.string(), ShapePath::Mode::Replace);
    // The same name now gives tag 2, so the lookup follows the current path and not the earlier
    // result.
    EXPECT_EQ(readShape("Tools\\EndMill.rwx")->tag(), 2);
    EXPECT_FALSE(findFileNoCase(b.dir.string(), "tools\\").has_value());  // a folder is not a file
}
