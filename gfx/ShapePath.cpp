/*
 * Resolves file names as written on a system that ignores case against folders that may not. A
 * name is split into parts and followed one folder at a time, and the search path tries this from
 * each of its folders in order. The folder list is guarded by a mutex, but lookups work on a copy,
 * so no disk access happens under the lock.
 */
#include "gfx/ShapePath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace gfx {

namespace {

// The size test must come first, because std::equal reads as many characters of b as a has. The
// unsigned char parameters keep tolower's argument in range.
bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Empty parts vanish, so "a//b\c" gives a, b, c. A leading separator is lost too, which is why the
// caller tests for an absolute name itself.
std::vector<std::string> splitName(const std::string& name)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

}  // namespace

std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name)
{
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    bool absolute = name[0] == '/' || name[0] == '\\';
    fs::path here = absolute ? fs::path("/") : (folder.empty() ? fs::path(".") : fs::path(folder));
    for (const std::string& part : splitName(name)) {
        if (part == ".") continue;
        if (part == "..") { here = here / ".."; continue; }
        fs::path exact = here / part;
        // An exact match wins and saves listing the folder.
        if (fs::exists(exact, ec)) { here = exact; continue; }
        bool found = false;
        // With the error_code forms, a folder that can't be listed counts as not found instead of
        // throwing.
        for (fs::directory_iterator it(here, ec), end; !ec && it != end; it.increment(ec)) {
            if (equalNoCase(it->path().filename().string(), part)) {
                here = it->path();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    if (!fs::is_regular_file(here, ec)) return std::nullopt;
    return here.string();
}

void ShapePath::set(const std::string& paths, Mode mode)
{
    std::vector<std::string> add;
    std::string cur;
    // The added ';' closes the last folder; empty entries are dropped, so "a;;b" gives a and b.
    for (char c : paths + ";") {
        if (c == ';') {
            if (!cur.empty()) add.push_back(cur);
            cur.clear();
        } else {
            cur += c == '\\' ? '/' : c;
        }
    }
    std::lock_guard lock(mutex_);
    if (mode == Mode::Replace) folders_.clear();
    folders_.insert(folders_.end(), add.begin(), add.end());
}

std::string ShapePath::get() const
{
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& f : folders_) {
        if (!out.empty()) out += ';';
        out += f;
    }
    return out;
}

std::vector<std::string> ShapePath::folders() const
{
    std::lock_guard lock(mutex_);
    return folders_;
}

std::optional<std::string> ShapePath::find(const std::string& name) const
{
    if (name.empty()) return std::nullopt;
    if (name[0] == '/') return findFileNoCase("", name);
    auto list = folders();
    // The current directory stands in only when no folder is set.
    if (list.empty()) return findFileNoCase("", name);
    for (const auto& folder : list) {
        if (auto hit = findFileNoCase(folder, name)) return hit;
    }
    return std::nullopt;
}

ShapePath& shapePath()
{
    static ShapePath path;
    return path;
}

}  // namespace gfx
