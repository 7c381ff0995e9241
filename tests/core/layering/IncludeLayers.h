#pragma once
// Reads the #include lines of a source tree whose folders are layers, and names every include that runs the
// wrong way: from a folder to a folder above it, or to a folder that is not a layer at all.

#include <filesystem>
#include <string>
#include <vector>

struct WrongInclude {
    std::string file;      // relative to the tree, "engine/VerifySwap.cpp"
    int line = 0;
    std::string included;  // as written, "core/controllers/TestController.h"
};

// `layers` from the bottom up; `prefix` is how the tree's headers are named in includes ("core/").
std::vector<WrongInclude> FindWrongIncludes(const std::filesystem::path& tree, const std::vector<std::string>& layers,
                                            const std::string& prefix);

// Files of the tree (and of any other) that include a Qt header.
std::vector<WrongInclude> FindQtIncludes(const std::filesystem::path& tree);

// Folders of the tree that hold sources but are not listed as layers (the tree's test fakes excepted).
std::vector<std::string> FindUnlistedFolders(const std::filesystem::path& tree, const std::vector<std::string>& layers,
                                             const std::vector<std::string>& exempt);
