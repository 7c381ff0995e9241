#pragma once
// The texts of the program by number. Modules register their default texts (compiled in);
// a resource file loaded later supplies other texts for the numbers it holds, the defaults
// answer for the rest.
//
//   StringTable::global().addDefaults({{2154, "Unknown"}, ...});
//   std::string t = StringTable::global().text(2154, "?");
//
// Resource file: one text a line, "number=text"; the number is decimal (0 to 65535); the
// text runs to the end of the line with the escapes \n \t \r \\ \" ; lines that are empty or
// start with ';' or '#' are skipped. A bad line refuses the whole file, with its line number.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace plat {

class StringTable {
public:
    static StringTable& global();

    // A later default for the same number replaces the earlier one.
    void addDefault(std::uint32_t id, std::string_view text);
    void addDefaults(std::initializer_list<std::pair<std::uint32_t, std::string_view>> texts);

    // Replaces the loaded texts with those of the file (or text). On failure the table keeps
    // what it had and error (when given) says why.
    bool loadResourceFile(const std::filesystem::path& file, std::string* error = nullptr);
    bool loadResourceText(std::string_view content, std::string* error = nullptr);
    void clearResources();

    // The loaded text, else the default text, else nothing.
    std::optional<std::string> find(std::uint32_t id) const;
    std::string text(std::uint32_t id, std::string_view fallback = {}) const;

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::uint32_t, std::string> defaults_;
    std::unordered_map<std::uint32_t, std::string> loaded_;
};

}  // namespace plat
