// The core's folders are layers: each includes only from the folders below it. A wrong-way include compiles
// (every target has the repository root on its include path), so it is caught here instead.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IncludeLayers.h"

namespace fs = std::filesystem;

namespace {

// Splits the comma-separated list given by the build, bottom layer first, which is the order
// FindWrongIncludes expects. Nothing is trimmed: a space after a comma would become part of a
// folder name.
std::vector<std::string> Layers()
{
    std::vector<std::string> layers;
    std::stringstream list(WKAV_CORE_LAYERS);
    for (std::string name; std::getline(list, name, ',');) layers.push_back(name);
    return layers;
}

// Gives one line per include in file:line form, such as "  engine/Pipeline.h:2 includes
// core/run/Runner.h".
std::string Describe(const std::vector<WrongInclude>& includes)
{
    std::string text;
    for (const auto& w : includes) text += "  " + w.file + ":" + std::to_string(w.line) + " includes " + w.included + "\n";
    return text;
}

// A throwaway source tree in the temporary folder. The process id keeps parallel test processes
// apart, but two trees alive in one process would share the same folder.
class ScratchTree {
public:
    ScratchTree() : root_(fs::temp_directory_path() / ("layering-" + std::to_string(::getpid())))
    {
        // Files left by an earlier run with the same process id would add to the findings, so the
        // folder starts out empty.
        fs::remove_all(root_);
    }
    ~ScratchTree() { fs::remove_all(root_); }
    void Write(const std::string& file, const std::string& text)
    {
        // An ofstream creates no folders, so the parent path comes first. The stream is a
        // temporary, closed at the end of its statement, so the text is on disk before a checker
        // reads it.
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

}  // namespace

TEST(CoreLayering, IncludesRunDownwardOnly)
{
    const auto wrong = FindWrongIncludes(fs::path(WKAV_SOURCE_DIR) / "core", Layers(), "core/");
    EXPECT_TRUE(wrong.empty()) << "includes that run up the core's layers:\n" << Describe(wrong);
}

TEST(CoreLayering, EveryFolderIsALayer)
{
    const auto unlisted = FindUnlistedFolders(fs::path(WKAV_SOURCE_DIR) / "core", Layers(), {"testing"});
    std::string names;
    for (const auto& n : unlisted) names += " " + n;
    EXPECT_TRUE(unlisted.empty()) << "sources outside the core's layers:" << names;
}

TEST(CoreLayering, CoreAndPlatformIncludeNoQt)
{
    for (const char* tree : {"core", "platform"}) {
        const auto qt = FindQtIncludes(fs::path(WKAV_SOURCE_DIR) / tree);
        EXPECT_TRUE(qt.empty()) << tree << " includes Qt:\n" << Describe(qt);
    }
}

TEST(CoreLayering, CheckerNamesEveryWrongWayInclude)
{
    ScratchTree tree;
    const std::vector<std::string> layers{"base", "engine", "run"};
    tree.Write("base/Block.h", "#include <vector>\n#include \"platform/Clock.h\"\n");
    tree.Write("engine/Pipeline.cpp", "#include \"core/base/Block.h\"\n#include \"core/engine/Pipeline.h\"\n");
    tree.Write("engine/Pipeline.h", "// nothing\n#include \"core/run/Runner.h\"\n");
    tree.Write("base/sub/Deep.cpp", "  #  include \"core/engine/Pipeline.h\"\n");
    tree.Write("run/Runner.cpp", "#include \"core/testing/Fake.h\"\n#include \"core/base/Block.h\"\n");
    tree.Write("run/Other.cpp", "#include <core/run/Runner.h>\n#include \"core/Loose.h\"\n");

    const auto wrong = FindWrongIncludes(tree.root(), layers, "core/");
    // The indices below rely on the findings coming in path order. Not reported are includes of
    // the same folder, of a lower one, and of "platform/Clock.h", which lacks the prefix.
    // "base/sub/Deep.cpp" counts as part of base, and blanks around the # don't hide its include.
    ASSERT_EQ(wrong.size(), 4u) << Describe(wrong);
    EXPECT_EQ(wrong[0].file, "base/sub/Deep.cpp");
    EXPECT_EQ(wrong[0].included, "core/engine/Pipeline.h");
    EXPECT_EQ(wrong[1].file, "engine/Pipeline.h");
    EXPECT_EQ(wrong[1].line, 2);
    EXPECT_EQ(wrong[2].file, "run/Other.cpp");  // a header outside every layer
    EXPECT_EQ(wrong[2].included, "core/Loose.h");
    EXPECT_EQ(wrong[3].file, "run/Runner.cpp");  // the test fakes are no layer of the core
    EXPECT_EQ(wrong[3].included, "core/testing/Fake.h");
}

TEST(CoreLayering, CheckerFindsUnlistedFoldersAndQt)
{
    ScratchTree tree;
    tree.Write("base/A.h", "#include <QString>\n");
    tree.Write("extra/B.cpp", "#include <QtCore/QObject>\n#include <algorithm>\n");
    tree.Write("testing/Fake.h", "#include <string>\n");
    tree.Write("docs/notes.md", "text\n");
    tree.Write("Loose.cpp", "#include <qglobal.h>\n");

    const auto unlisted = FindUnlistedFolders(tree.root(), {"base"}, {"testing"});
    // A source directly in the tree's root is reported by its file name. The docs folder holds no
    // sources and testing is exempt, so neither appears.
    EXPECT_EQ(unlisted, (std::vector<std::string>{"Loose.cpp", "extra"}));
    const auto qt = FindQtIncludes(tree.root());
    // The three are QString, QtCore/QObject and qglobal.h; the exempt list plays no part in this
    // search.
    EXPECT_EQ(qt.size(), 3u) << Describe(qt);
}
