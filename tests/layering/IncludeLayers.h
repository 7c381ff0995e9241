#pragma once
// Reads the #include lines of a source tree whose folders are layers, and names every include that runs the
// wrong way: from a folder to a folder above it, or to a folder that is not a layer at all. The same reading
// serves the repository's top-level folders and the sub-folders of one of them (core/, shell/, dialogs/, verify/),
// and finds the circles between the files of one folder.

#include <filesystem>
#include <string>
#include <vector>

struct WrongInclude {
    std::string file;      // relative to the tree, "engine/VerifySwap.cpp"
    int line = 0;
    std::string included;  // as written, "core/controllers/TestController.h"
};

// `layers` from the bottom up, each one folder or several side by side joined by '|' ("mill|turning"), which
// include nothing of each other; "." is the tree's own top, whose loose sources are a layer. `prefix` is how the
// tree's headers are named in includes ("core/").
std::vector<WrongInclude> FindWrongIncludes(const std::filesystem::path& tree, const std::vector<std::string>& layers,
                                            const std::string& prefix);

// The repository itself: `layers` its top-level folders from the bottom up, `testFolders` the test code above
// them, which may include any layer and each other. An include counts when it names a folder of the tree
// ("core/base/Block.h"); others (a test's own "Rig.h", a system header) are not the layers' business.
std::vector<WrongInclude> FindWrongTopIncludes(const std::filesystem::path& tree, const std::vector<std::string>& layers,
                                               const std::vector<std::string>& testFolders);

// Files of the tree (and of any other) that include a Qt header.
std::vector<WrongInclude> FindQtIncludes(const std::filesystem::path& tree);

// Folders of the tree that hold sources but are not listed as layers (the tree's test fakes excepted), and
// sources lying loose at its top unless the top (".") is a layer. Build folders ("build...") and hidden ones are
// not looked into.
std::vector<std::string> FindUnlistedFolders(const std::filesystem::path& tree, const std::vector<std::string>& layers,
                                             const std::vector<std::string>& exempt);

// An include between two files of one folder, each named by the folder and its name without the extension, for
// the header and the source together: "engine/BlockPipeline" includes "engine/BlockHandlers".
struct FileInclude {
    std::string from;
    std::string to;
};

// Files of one folder that reach one another through their includes, and the includes between them.
struct FileCircle {
    std::vector<std::string> files;      // sorted: "engine/ArcExpansion", ...
    std::vector<WrongInclude> includes;  // relative to the tree, sorted by file and line
};

// The circles between the files of `folder` of the tree, through includes of its own headers
// ("<prefix><folder>/Name.h"), leaving out the `known` ones. A file's include of its own header is none.
std::vector<FileCircle> FindFileCircles(const std::filesystem::path& tree, const std::string& folder,
                                        const std::string& prefix, const std::vector<FileInclude>& known);
