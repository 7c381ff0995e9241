// Folders are layers: the repository's top-level folders, and the folders inside the core, the shell, the dialogs,
// the cell view and the verification, each include only from the folders below them (the mill's and the lathe's
// verification, side by side, nothing of each other). A wrong-way include compiles (every target has the
// repository root on its include path), so it is caught here instead, and so is a circle between the files of
// one of the core's folders.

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

std::vector<std::string> List(const char* commaSeparated)
{
    std::vector<std::string> names;
    std::stringstream list(commaSeparated);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    return names;
}

std::vector<std::string> Layers()
{
    return List(WKAV_CORE_LAYERS);
}

const fs::path kSource(WKAV_SOURCE_DIR);

// A folder whose sub-folders are layers, with the order its CMakeLists.txt keeps.
struct LayeredFolder {
    const char* name;
    const char* layers;
};
const LayeredFolder kLayeredFolders[] = {
    {"shell", WKAV_SHELL_LAYERS},
    {"dialogs", WKAV_DIALOGS_LAYERS},
    {"cellview", WKAV_CELLVIEW_LAYERS},
    {"verify", WKAV_VERIFY_LAYERS},
    {"verify/mill", WKAV_VERIFY_MILL_LAYERS},
    {"verify/turning", WKAV_VERIFY_TURNING_LAYERS},
};

// Top-level folders that hold no code of their own.
const std::vector<std::string> kNoCodeFolders{"cmake", "docs", "resources", "scripts"};

// The includes that run back up a folder of the core, where two of its files know each other by design. Any
// other circle between the files of a core folder fails: the lower file then owns a seam that the higher one
// fills (as the arc expansion owns the queue the engine's set-up hands it, and the shortcut the arc batch hands
// it), or what both need moves down (as the run error record and the move check's switches live in the engine
// record). Strike an entry when its include goes. Only the core's folders are held to this: above it, windows and
// their frames, documents and their views, a cell and its machines talk both ways by design.
const std::vector<FileInclude> kIncludesBackUp{
    {"base/CommandBlock", "base/BlockPool"},                // the blocks' makers take them from the pool
    {"context/MachineContext", "context/MachineContextSetup"},    // the context's extensions
    {"controllers/StepperController", "controllers/StepperHandlers"},   // the controller installs its handlers
    {"controllers/StepperController", "controllers/StepperSequences"},  // and its filters
    {"toolchanger/ToolChanger", "toolchanger/ToolChangerChain"},        // the changer chains its hooks
    {"toolchanger/ToolChanger", "toolchanger/ToolChangerOperator"},     // and asks the operator
};

std::string Describe(const std::vector<WrongInclude>& includes)
{
    std::string text;
    for (const auto& w : includes) text += "  " + w.file + ":" + std::to_string(w.line) + " includes " + w.included + "\n";
    return text;
}

std::string Describe(const std::vector<FileCircle>& circles)
{
    std::string text;
    for (const auto& circle : circles) {
        text += "circle:";
        for (const auto& file : circle.files) text += " " + file;
        text += "\n" + Describe(circle.includes);
    }
    return text;
}

std::string Names(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& n : names) text += " " + n;
    return text;
}

class ScratchTree {
public:
    ScratchTree() : root_(fs::temp_directory_path() / ("layering-" + std::to_string(::getpid())))
    {
        fs::remove_all(root_);
    }
    ~ScratchTree() { fs::remove_all(root_); }
    void Write(const std::string& file, const std::string& text)
    {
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
    EXPECT_TRUE(unlisted.empty()) << "sources outside the core's layers:" << Names(unlisted);
}

TEST(CoreLayering, CoreAndPlatformIncludeNoQt)
{
    for (const char* tree : {"core", "platform"}) {
        const auto qt = FindQtIncludes(fs::path(WKAV_SOURCE_DIR) / tree);
        EXPECT_TRUE(qt.empty()) << tree << " includes Qt:\n" << Describe(qt);
    }
}

TEST(CoreLayering, NoCircleBetweenTheFilesOfAFolder)
{
    for (const auto& folder : Layers()) {
        const auto circles = FindFileCircles(kSource / "core", folder, "core/", kIncludesBackUp);
        EXPECT_TRUE(circles.empty()) << "files of core/" << folder << " that include each other round:\n"
                                     << Describe(circles);
    }
}

TEST(CoreLayering, CheckerNamesACircleOfFilesAndLeavesTheKnownIncludesOut)
{
    ScratchTree tree;
    // Arc -> Batch -> Swap -> Pipeline -> Arc, and the record and its pool include each other; a file of another
    // folder, an include into a circle from outside it and a file's own header are no part of any circle.
    tree.Write("engine/Arc.cpp", "#include \"core/engine/Arc.h\"\n#include \"core/engine/Batch.h\"\n");
    tree.Write("engine/Arc.h", "#include \"core/base/Block.h\"\n#include \"core/engine/Record.h\"\n");
    tree.Write("engine/Batch.cpp", "#include \"core/engine/Swap.h\"\n");
    tree.Write("engine/Batch.h", "");
    tree.Write("engine/Swap.cpp", "#include <core/engine/Lone.h>\n#include \"core/engine/Pipeline.h\"\n");
    tree.Write("engine/Pipeline.cpp", "#include \"core/engine/Arc.h\"\n#include \"core/run/Runner.h\"\n");
    tree.Write("engine/Record.h", "#include \"core/engine/Pool.h\"\n");
    tree.Write("engine/Pool.cpp", "#include \"core/engine/Record.h\"\n");
    tree.Write("engine/Lone.h", "#include \"core/engine/Arc.h\"\n");
    tree.Write("run/Runner.h", "#include \"core/engine/Swap.h\"\n");

    const auto circles = FindFileCircles(tree.root(), "engine", "core/", {});
    ASSERT_EQ(circles.size(), 2u) << Describe(circles);
    EXPECT_EQ(circles[0].files,
              (std::vector<std::string>{"engine/Arc", "engine/Batch", "engine/Pipeline", "engine/Swap"}));
    ASSERT_EQ(circles[0].includes.size(), 4u) << Describe(circles);
    EXPECT_EQ(circles[0].includes[0].file, "engine/Arc.cpp");
    EXPECT_EQ(circles[0].includes[0].line, 2);
    EXPECT_EQ(circles[0].includes[0].included, "core/engine/Batch.h");
    EXPECT_EQ(circles[0].includes[3].file, "engine/Swap.cpp");
    EXPECT_EQ(circles[1].files, (std::vector<std::string>{"engine/Pool", "engine/Record"}));

    // Known includes are left out: the batch handed a seam, the pool's include of its record by design.
    const auto rest = FindFileCircles(tree.root(), "engine", "core/",
                                      {{"engine/Batch", "engine/Swap"}, {"engine/Pool", "engine/Record"}});
    EXPECT_TRUE(rest.empty()) << Describe(rest);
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
    EXPECT_EQ(unlisted, (std::vector<std::string>{"Loose.cpp", "extra"}));
    const auto qt = FindQtIncludes(tree.root());
    EXPECT_EQ(qt.size(), 3u) << Describe(qt);
}

TEST(TreeLayering, TopLevelIncludesRunDownwardOnly)
{
    const auto wrong = FindWrongTopIncludes(kSource, List(WKAV_TOP_LAYERS), List(WKAV_TEST_FOLDERS));
    EXPECT_TRUE(wrong.empty()) << "includes that run up the top-level folders:\n" << Describe(wrong);
}

TEST(TreeLayering, EveryTopLevelFolderIsALayer)
{
    std::vector<std::string> exempt = List(WKAV_TEST_FOLDERS);
    exempt.insert(exempt.end(), kNoCodeFolders.begin(), kNoCodeFolders.end());
    const auto unlisted = FindUnlistedFolders(kSource, List(WKAV_TOP_LAYERS), exempt);
    EXPECT_TRUE(unlisted.empty()) << "top-level folders or sources outside the layers:" << Names(unlisted);
}

TEST(TreeLayering, SubfoldersIncludeDownwardOnlyAndNothingLiesLoose)
{
    for (const auto& folder : kLayeredFolders) {
        SCOPED_TRACE(folder.name);
        const auto layers = List(folder.layers);
        ASSERT_FALSE(layers.empty());
        const auto wrong = FindWrongIncludes(kSource / folder.name, layers, std::string(folder.name) + "/");
        EXPECT_TRUE(wrong.empty()) << "includes that run up the folders:\n" << Describe(wrong);
        const auto unlisted = FindUnlistedFolders(kSource / folder.name, layers, {});
        EXPECT_TRUE(unlisted.empty()) << "folders or sources outside the layers:" << Names(unlisted);
    }
}

TEST(TreeLayering, SubfolderCheckerTakesTheTopAsTheBottomAndKeepsFoldersSideBySideApart)
{
    ScratchTree tree;
    const std::vector<std::string> layers{".", "ui", "mill|turning", "install"};
    tree.Write("Stream.h", "#include \"verify/mill/Player.h\"\n");
    tree.Write("ui/Strings.cpp", "#include \"verify/Stream.h\"\n");
    tree.Write("mill/Player.cpp", "#include \"verify/Stream.h\"\n#include \"verify/turning/Playback.h\"\n");
    tree.Write("mill/ui/View.cpp", "#include \"verify/mill/Player.h\"\n#include \"verify/ui/Strings.h\"\n");
    tree.Write("turning/Playback.cpp", "#include \"verify/install/Install.h\"\n");
    tree.Write("install/Install.cpp", "#include \"verify/mill/ui/View.h\"\n#include \"verify/turning/Playback.h\"\n");

    const auto wrong = FindWrongIncludes(tree.root(), layers, "verify/");
    ASSERT_EQ(wrong.size(), 3u) << Describe(wrong);
    EXPECT_EQ(wrong[0].file, "Stream.h");  // the top is the bottom layer
    EXPECT_EQ(wrong[0].included, "verify/mill/Player.h");
    EXPECT_EQ(wrong[1].file, "mill/Player.cpp");  // one kind includes nothing of the other
    EXPECT_EQ(wrong[1].line, 2);
    EXPECT_EQ(wrong[2].file, "turning/Playback.cpp");
    EXPECT_EQ(wrong[2].included, "verify/install/Install.h");
    // Sources at the top are its layer; a folder that is none is still named.
    tree.Write("extra/Loose.cpp", "");
    EXPECT_EQ(FindUnlistedFolders(tree.root(), layers, {}), (std::vector<std::string>{"extra"}));
}

TEST(TreeLayering, TopLevelCheckerNamesEveryWrongWayInclude)
{
    ScratchTree tree;
    const std::vector<std::string> layers{"platform", "core", "shell"};
    tree.Write("platform/Clock.h", "#include <chrono>\n#include \"core/base/Block.h\"\n");
    tree.Write("core/base/Block.cpp", "#include \"platform/Clock.h\"\n#include \"Local.h\"\n#include \"sub/Near.h\"\n");
    tree.Write("core/run/Runner.cpp", "#include \"shell/app/App.h\"\n#include \"tests/support/Rig.h\"\n");
    tree.Write("shell/app/App.cpp", "#include \"core/base/Block.h\"\n#include \"resources/Table.h\"\n");
    tree.Write("resources/Table.h", "// a header where no code belongs\n");
    tree.Write("tests/support/Rig.h", "#include \"shell/app/App.h\"\n#include \"bench/Common.h\"\n");
    tree.Write("bench/Common.h", "#include \"tests/support/Rig.h\"\n");

    const auto wrong = FindWrongTopIncludes(tree.root(), layers, {"tests", "bench"});
    ASSERT_EQ(wrong.size(), 4u) << Describe(wrong);
    EXPECT_EQ(wrong[0].file, "core/run/Runner.cpp");
    EXPECT_EQ(wrong[0].included, "shell/app/App.h");
    EXPECT_EQ(wrong[1].file, "core/run/Runner.cpp");  // code never reaches into the tests
    EXPECT_EQ(wrong[1].included, "tests/support/Rig.h");
    EXPECT_EQ(wrong[2].file, "platform/Clock.h");
    EXPECT_EQ(wrong[2].line, 2);
    EXPECT_EQ(wrong[3].file, "shell/app/App.cpp");  // a folder of the tree that is no layer
    EXPECT_EQ(wrong[3].included, "resources/Table.h");
}

TEST(TreeLayering, SubfolderCheckerCatchesAPlantedUpwardInclude)
{
    ScratchTree tree;
    const std::vector<std::string> layers{"base", "widgets", "app"};
    tree.Write("base/Strings.h", "#include <QString>\n");
    tree.Write("widgets/Field.cpp", "#include \"shell/base/Strings.h\"\n#include \"shell/app/App.h\"\n");
    tree.Write("app/App.cpp", "#include \"shell/widgets/Field.h\"\n#include \"core/base/Block.h\"\n");
    tree.Write("Loose.cpp", "// belongs in a folder\n");

    const auto wrong = FindWrongIncludes(tree.root(), layers, "shell/");
    ASSERT_EQ(wrong.size(), 1u) << Describe(wrong);
    EXPECT_EQ(wrong[0].file, "widgets/Field.cpp");
    EXPECT_EQ(wrong[0].line, 2);
    EXPECT_EQ(FindUnlistedFolders(tree.root(), layers, {}), (std::vector<std::string>{"Loose.cpp"}));
}
