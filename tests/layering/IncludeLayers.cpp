/*
 * Reads include lines with a regular expression, without preprocessing, and judges them against an
 * ordered list of folders. Both layer checks turn their lists into ranked folders, then give a
 * shared scan a predicate that decides, for one header and its including folder, whether the
 * include is wrong. The circle search builds a graph of files instead and looks for its strongly
 * connected sets. Each call reads the disk afresh, so only constants outlast it.
 */
#include "IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool IsSource(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".hpp";
}

// Calls `visit` with the line number (from 1), whether the name stands in angle brackets, and the
// header as written. Includes inside inactive #if blocks are visited too. A file that cannot be
// opened yields no lines and so no visits.
template <typename Visit>
void ForEachInclude(const fs::path& file, Visit visit)
{
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::smatch m;
        if (std::regex_search(text, m, include)) visit(line, m[1].str() == "<", m[2].str());
    }
}

// Serves as a plain membership test on the exempt list; -1 means absent.
int RankOf(const std::vector<std::string>& layers, const std::string& folder)
{
    const auto it = std::find(layers.begin(), layers.end(), folder);
    return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

// The tree's top: the layer of the sources lying loose there (not of its sub-folders).
const std::string kTop = ".";

// A folder of the tree and its layer's rank; folders side by side share a rank.
struct RankedFolder {
    std::string name;
    int rank = 0;
};

// The layers from the bottom up, each one folder or several side by side ("mill|turning").
std::vector<RankedFolder> RankFolders(const std::vector<std::string>& layers)
{
    std::vector<RankedFolder> ranked;
    for (size_t i = 0; i < layers.size(); ++i) {
        std::stringstream sideBySide(layers[i]);
        // {".", "ui", "mill|turning", "install"} gives "." 0, "ui" 1, "mill" and "turning" 2,
        // "install" 3.
        for (std::string name; std::getline(sideBySide, name, '|');) ranked.push_back({name, static_cast<int>(i)});
    }
    return ranked;
}

// The pointer leads into `ranked`, so it holds only while that vector is unchanged.
const RankedFolder* FindFolder(const std::vector<RankedFolder>& ranked, const std::string& name)
{
    const auto it = std::find_if(ranked.begin(), ranked.end(), [&](const RankedFolder& f) { return f.name == name; });
    return it == ranked.end() ? nullptr : &*it;
}

// Every quoted include of the ranked folders that `isWrong` (header, the including folder) names; the top's
// layer is its loose sources alone.
template <typename IsWrong>
std::vector<WrongInclude> ScanIncludes(const fs::path& tree, const std::vector<RankedFolder>& ranked, IsWrong isWrong)
{
    std::vector<WrongInclude> found;
    auto scan = [&](const fs::directory_entry& entry, const RankedFolder& own) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) return;
        const std::string name = fs::relative(entry.path(), tree).generic_string();
        ForEachInclude(entry.path(), [&](int line, bool angled, const std::string& header) {
            // Includes in angle brackets are never judged here, whatever folder they name.
            if (!angled && isWrong(header, own)) found.push_back({name, line, header});
        });
    };
    for (const auto& own : ranked) {
        const fs::path folder = own.name == kTop ? tree : tree / own.name;
        // A listed layer without a folder on disk is skipped; iterating over it would throw.
        if (!fs::is_directory(folder)) continue;
        if (own.name == kTop) {
            // Not recursive: the sub-folders' files are judged by their own rank, not by the
            // top's.
            for (const auto& entry : fs::directory_iterator(folder)) scan(entry, own);
        } else {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) scan(entry, own);
        }
    }
    // Directory iteration has no fixed order, so sorting is what makes the result repeatable.
    std::sort(found.begin(), found.end(), [](const WrongInclude& a, const WrongInclude& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return found;
}

}  // namespace

std::vector<WrongInclude> FindWrongIncludes(const fs::path& tree, const std::vector<std::string>& layers,
                                            const std::string& prefix)
{
    const std::vector<RankedFolder> ranked = RankFolders(layers);
    // Below the prefix, a header's first folder is its layer (one without a folder lies at the top); a header
    // outside every layer is always wrong, and so is one of a folder beside the including one.
    return ScanIncludes(tree, ranked, [&](const std::string& header, const RankedFolder& own) {
        // A header that does not start with the prefix belongs to another tree and is not judged.
        if (header.rfind(prefix, 0) != 0) return false;
        const std::string rest = header.substr(prefix.size());
        const size_t slash = rest.find('/');
        // With prefix "verify/", "verify/mill/ui/View.h" gives "mill", while "verify/Stream.h" has
        // no slash left and gives ".". If "." is not listed, the lookup finds nothing and the
        // include is wrong.
        const RankedFolder* target = FindFolder(ranked, slash == std::string::npos ? kTop : rest.substr(0, slash));
        // Equal ranks need the name check: "mill" and "turning" are both 2, so an include between
        // them is wrong, while one from "mill" to "mill" passes.
        return !target || target->rank > own.rank || (target->rank == own.rank && target->name != own.name);
    });
}

std::vector<WrongInclude> FindWrongTopIncludes(const fs::path& tree, const std::vector<std::string>& layers,
                                               const std::vector<std::string>& testFolders)
{
    // The test folders share one rank above every layer, and may include each other.
    std::vector<RankedFolder> ranked;
    // Names are taken whole here; a '|' does not split them.
    for (size_t i = 0; i < layers.size(); ++i) ranked.push_back({layers[i], static_cast<int>(i)});
    for (const auto& name : testFolders) ranked.push_back({name, static_cast<int>(layers.size())});
    // Only a header whose first folder is one of the tree's counts.
    return ScanIncludes(tree, ranked, [&](const std::string& header, const RankedFolder& own) {
        const size_t slash = header.find('/');
        if (slash == std::string::npos) return false;
        const std::string first = header.substr(0, slash);
        // The disk decides what counts: "sub/Near.h" is ignored when the tree has no folder "sub",
        // but "resources/Table.h" is wrong when "resources" exists unranked. Empty, "." and ".."
        // are ruled out first, since they too would resolve to existing directories.
        if (first.empty() || first == "." || first == ".." || !fs::is_directory(tree / first)) return false;
        const RankedFolder* target = FindFolder(ranked, first);
        return !target || target->rank > own.rank;
    });
}

std::vector<WrongInclude> FindQtIncludes(const fs::path& tree)
{
    // The whole header must match, as "QString", "QtCore/QObject" and "qglobal.h" do. Quoted and
    // angled includes both count.
    static const std::regex qt(R"(^(Q[A-Z]\w*|Qt\w*/.*|q[a-z]+\.h)$)");
    std::vector<WrongInclude> found;
    // The tree must exist, or the iterator throws. Results keep the order of the walk.
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
        ForEachInclude(entry.path(), [&](int line, bool, const std::string& header) {
            if (std::regex_match(header, qt))
                found.push_back({fs::relative(entry.path(), tree).generic_string(), line, header});
        });
    }
    return found;
}

std::vector<std::string> FindUnlistedFolders(const fs::path& tree, const std::vector<std::string>& layers,
                                             const std::vector<std::string>& exempt)
{
    const std::vector<RankedFolder> ranked = RankFolders(layers);
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(tree)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (FindFolder(ranked, name) || RankOf(exempt, name) >= 0) continue;
        if (name.rfind("build", 0) == 0 || name.rfind(".", 0) == 0) continue;
        // Stops at the first source at any depth; a folder holding only other files, such as
        // "docs/notes.md", is not named.
        const bool hasSources = std::any_of(fs::recursive_directory_iterator(entry.path()), fs::recursive_directory_iterator(),
                                            [](const fs::directory_entry& e) { return e.is_regular_file() && IsSource(e.path()); });
        if (hasSources) found.push_back(name);
    }
    if (!FindFolder(ranked, kTop))
        for (const auto& entry : fs::directory_iterator(tree))
            if (entry.is_regular_file() && IsSource(entry.path())) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<FileCircle> FindFileCircles(const fs::path& tree, const std::string& folder, const std::string& prefix,
                                        const std::vector<FileInclude>& known)
{
    const fs::path root = tree / folder;
    const std::string own = prefix + folder + "/";
    // Each file (header and source under one name) and the files of the folder it includes, with the lines.
    std::map<std::string, std::map<std::string, std::vector<WrongInclude>>> edges;
    if (fs::is_directory(root)) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            const fs::path rel = fs::relative(entry.path(), tree);
            const std::string from = fs::path(rel).replace_extension().generic_string();
            // Enters the file even if it includes nothing, because the search below takes a
            // missing key to mean a missing file.
            edges[from];
            ForEachInclude(entry.path(), [&](int line, bool angled, const std::string& header) {
                if (angled || header.rfind(own, 0) != 0) return;
                const std::string to = fs::path(header.substr(prefix.size())).replace_extension().generic_string();
                const bool isKnown = std::any_of(known.begin(), known.end(), [&](const FileInclude& k) {
                    return k.from == from && k.to == to;
                });
                // A known include is dropped in its own direction only; the reverse one still
                // counts.
                if (to != from && !isKnown) edges[from][to].push_back({rel.generic_string(), line, header});
            });
        }
    }

    // Tarjan's strongly connected sets; a folder holds a few dozen files, so recursion is fine.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<FileCircle> circles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& file) {
        // `index` is the order of first visit; `low` is the smallest index found to be reachable
        // within the open set.
        index[file] = low[file] = next++;
        stack.push_back(file);
        onStack.insert(file);
        for (const auto& [to, lines] : edges[file]) {
            if (!edges.count(to)) continue;  // a header that is not there: no file of the folder
            if (!index.count(to)) {
                visit(to);
                low[file] = std::min(low[file], low[to]);
            } else if (onStack.count(to)) {
                // A visited file no longer on the stack belongs to a finished set and must not
                // lower `low`.
                low[file] = std::min(low[file], index[to]);
            }
        }
        // An earlier file is reachable from here, so this one stays on the stack until that file
        // closes the set. For Arc 0, Batch 1, Swap 2, Pipeline 3 and an include from Pipeline back
        // to Arc, every `low` becomes 0 and only Arc pops all four.
        if (low[file] != index[file]) return;
        std::set<std::string> members;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            members.insert(member);
        } while (member != file);
        // A file alone is no circle, as its includes of itself were dropped above.
        if (members.size() < 2) return;
        FileCircle circle{{members.begin(), members.end()}, {}};
        // Includes leading out of the set are left out, even when they reach another circle.
        for (const auto& from : members)
            for (const auto& [to, lines] : edges[from])
                if (members.count(to)) circle.includes.insert(circle.includes.end(), lines.begin(), lines.end());
        std::sort(circle.includes.begin(), circle.includes.end(), [](const WrongInclude& a, const WrongInclude& b) {
            return a.file != b.file ? a.file < b.file : a.line < b.line;
        });
        circles.push_back(std::move(circle));
    };
    std::vector<std::string> files;
    for (const auto& edge : edges) files.push_back(edge.first);
    // Starts again from each file not yet reached, so separate circles are all found.
    for (const auto& file : files)
        if (!index.count(file)) visit(file);
    std::sort(circles.begin(), circles.end(),
              [](const FileCircle& a, const FileCircle& b) { return a.files < b.files; });
    return circles;
}
