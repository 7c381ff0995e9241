// A newcomer follows the paths the README and the docs pages name: every one of them must lead somewhere, so that
// a page moved or a file renamed leaves no dead reference behind. A path is a word whose first folder is one of the
// tree's top-level folders (build/ is left out: it exists only after a build), a word starting with ./, a link of a
// page (relative to the page), or a picture's bare name in backquotes (in docs/screenshots/; unquoted, as in a
// command line, it is a file the command writes); a * stands for any part of a name.
// Fenced blocks are left out: they quote a program's output, which its own tests keep in step.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource(WKAV_SOURCE_DIR);

bool Exists(const fs::path& path)
{
    const std::string text = path.generic_string();
    if (text.find('*') == std::string::npos) return fs::exists(path);
    const fs::path folder = path.parent_path();
    if (!fs::is_directory(folder)) return false;
    const std::string pattern = path.filename().string();
    for (const auto& e : fs::directory_iterator(folder))
        if (fnmatch(pattern.c_str(), e.path().filename().string().c_str(), 0) == 0) return true;
    return false;
}

// The path a word names, relative to the tree, or empty when the word is no path.
std::string PathOfWord(std::string word, bool quoted)
{
    while (!word.empty() && std::string(".:;!?'").find(word.back()) != std::string::npos) word.pop_back();
    if (word.empty() || word.find('<') != std::string::npos) return {};
    if (word.rfind("./", 0) == 0) return word.substr(2);
    const auto slash = word.find('/');
    if (slash == std::string::npos)
        return quoted && word.size() > 4 && word.ends_with(".png") ? "docs/screenshots/" + word : std::string();
    const std::string first = word.substr(0, slash);
    if (first.empty() || first == "build" || first == "." || first == "..") return {};
    return fs::is_directory(kSource / first) ? word : std::string();
}

// The paths of a page (at `page`, relative to the tree) that do not exist.
std::vector<std::string> MissingPaths(const fs::path& page, const std::string& text)
{
    static const std::regex link(R"(\[([^\]]*)\]\(([^)\s]+)\))");
    std::vector<std::string> missing;
    std::istringstream lines(text);
    std::string line;
    bool fenced = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced || line.rfind("```", 0) == 0) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), link), end; m != end; ++m) {
            std::string target = (*m)[2];
            if (target.find("://") != std::string::npos || target.rfind('#', 0) == 0) continue;
            target = target.substr(0, target.find('#'));
            if (!Exists(kSource / page.parent_path() / target)) missing.push_back(target);
        }
        // Split at the backquotes, every second span is quoted.
        const std::string words = std::regex_replace(line, link, "$1");
        std::istringstream spans(words);
        std::string span;
        for (bool quoted = false; std::getline(spans, span, '`'); quoted = !quoted) {
            for (char& c : span)
                if (std::string("(),\"").find(c) != std::string::npos) c = ' ';
            std::istringstream split(span);
            for (std::string word; split >> word;) {
                const std::string path = PathOfWord(word, quoted);
                if (!path.empty() && !Exists(kSource / path)) missing.push_back(path);
            }
        }
    }
    return missing;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(DocPaths, EveryPathTheReadmeAndTheDocsNameExists)
{
    std::vector<fs::path> pages{"README.md"};
    for (const auto& e : fs::directory_iterator(kSource / "docs"))
        if (e.path().extension() == ".md") pages.push_back(fs::path("docs") / e.path().filename());
    ASSERT_GT(pages.size(), 1u);
    for (const fs::path& page : pages) {
        const std::string text = ReadText(kSource / page);
        ASSERT_FALSE(text.empty()) << page;
        for (const std::string& path : MissingPaths(page, text)) ADD_FAILURE() << page.string() << " names " << path;
    }
}

TEST(DocPaths, FindsTheDeadReferencesOfAPage)
{
    const std::string page =
        "Run `./run.sh`, then `./nothere.sh`; the guide is in resources/help, the cells in `resources/cells/*.3DC`\n"
        "and `resources/cells/*.XYZ`; see [Speed](speed.md), [Gone](gone.md) and [the web](https://example.org).\n"
        "Pictures: `zormill.png`, `nopicture.png`, `sample-*-3d.png`; build/apps/zormill, help/<name>, I/O, and/or.\n"
        "    build/tools/solidpng/solidpng resources/samples/island.nc island.png\n"
        "Moved: `core/nowhere/File.h`.\n"
        "```\n"
        "resources/cells/CELL is a placeholder of a program's output\n"
        "```\n";
    const std::vector<std::string> expected{"nothere.sh", "gone.md", "resources/cells/*.XYZ",
                                            "docs/screenshots/nopicture.png", "core/nowhere/File.h"};
    EXPECT_EQ(MissingPaths("docs/page.md", page), expected);
}
