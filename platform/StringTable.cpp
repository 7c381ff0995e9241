/*
 * Keeps two maps from number to text, compiled-in defaults and texts loaded from a resource, and
 * looks in the loaded one first. A resource is parsed in full into a separate map before it
 * replaces the loaded texts, so a refused one changes nothing. Lookups share the lock and changes
 * take it alone.
 */
#include "platform/StringTable.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace plat {

StringTable& StringTable::global()
{
    static StringTable table;
    return table;
}

void StringTable::addDefault(std::uint32_t id, std::string_view text)
{
    std::unique_lock g(mutex_);
    defaults_.insert_or_assign(id, std::string(text));
}

void StringTable::addDefaults(std::initializer_list<std::pair<std::uint32_t, std::string_view>> texts)
{
    // One lock spans the whole list, so no reader sees only part of it.
    std::unique_lock g(mutex_);
    for (const auto& [id, text] : texts)
        defaults_.insert_or_assign(id, std::string(text));
}

namespace {

bool parseLine(std::string_view line, std::uint32_t& id, std::string& text, std::string& why)
{
    std::size_t i = 0;
    std::uint32_t n = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        n = n * 10 + static_cast<std::uint32_t>(line[i] - '0');
        // Checking after each digit also keeps n from overflowing, however long the number is:
        // "65536" reaches 6553, then 65536, and is refused.
        if (n > 65535) {
            why = "number out of range";
            return false;
        }
        ++i;
    }
    if (i == 0) {
        why = "no number";
        return false;
    }
    if (i == line.size() || line[i] != '=') {
        why = "'=' expected after the number";
        return false;
    }
    ++i;
    text.clear();
    for (; i < line.size(); ++i) {
        char c = line[i];
        // A backslash and the character after it become one character, so the loop steps over
        // both. An unknown escape is refused rather than copied as it stands.
        if (c == '\\') {
            if (++i == line.size()) {
                why = "'\\' at the end of the line";
                return false;
            }
            switch (line[i]) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'r': c = '\r'; break;
            case '\\': c = '\\'; break;
            case '"': c = '"'; break;
            default:
                why = "unknown escape";
                return false;
            }
        }
        text.push_back(c);
    }
    id = n;
    return true;
}

}  // namespace

bool StringTable::loadResourceText(std::string_view content, std::string* error)
{
    std::unordered_map<std::uint32_t, std::string> loaded;
    std::size_t lineNo = 0;
    while (!content.empty()) {
        ++lineNo;
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The marker counts only in the first column; a line with a space before ';' is parsed and
        // refused for having no number.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        std::uint32_t id = 0;
        std::string text;
        std::string why;
        // The text is stored only when the line parses. emplace does not overwrite, so a repeated
        // number shows up as a failed insert, and why is then filled for the check below.
        if (parseLine(line, id, text, why) && !loaded.emplace(id, std::move(text)).second)
            why = "number " + std::to_string(id) + " given twice";
        if (!why.empty()) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    std::unique_lock g(mutex_);
    loaded_ = std::move(loaded);
    return true;
}

bool StringTable::loadResourceFile(const std::filesystem::path& file, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + file.string();
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    // The input stream is tested, not the output one, because copying an empty file sets the fail
    // bit on the output. An empty file thus loads as no texts.
    if (in.bad()) {
        if (error)
            *error = "cannot read " + file.string();
        return false;
    }
    std::string why;
    if (!loadResourceText(all.str(), &why)) {
        if (error)
            *error = file.string() + ": " + why;
        return false;
    }
    return true;
}

void StringTable::clearResources()
{
    std::unique_lock g(mutex_);
    loaded_.clear();
}

std::optional<std::string> StringTable::find(std::uint32_t id) const
{
    std::shared_lock g(mutex_);
    // A copy is returned, since a later load may replace the map once the lock is released.
    if (auto it = loaded_.find(id); it != loaded_.end())
        return it->second;
    if (auto it = defaults_.find(id); it != defaults_.end())
        return it->second;
    return std::nullopt;
}

std::string StringTable::text(std::uint32_t id, std::string_view fallback) const
{
    std::optional<std::string> t = find(id);
    return t ? std::move(*t) : std::string(fallback);
}

}  // namespace plat
