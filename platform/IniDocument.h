#pragma once
// The text of one INI file, parsed as the private-profile routines read it:
// "[Section]" lines open sections, "Key=Value" lines inside them hold values,
// and everything else (comments starting with ';', blank lines, stray text) is
// kept as it is. Section and key names match without regard to case and the
// first match wins, so later duplicates are never seen. Values are read with
// the surrounding blanks and one pair of enclosing quotes removed.
//
// Changes touch only the lines they concern: every other byte, including the
// file's line ends (LF or CRLF, line by line) and a missing final line end,
// stays as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

class IniDocument {
 public:
  enum class Change { kInvalid, kUnchanged, kChanged };

  IniDocument() = default;
  explicit IniDocument(std::string_view text);

  // The value of key in the first section named section; nothing when either is
  // missing. The view lives as long as the document is not changed.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // Section names in file order, each once (as first spelt).
  std::vector<std::string> SectionNames() const;
  // Key names of the first section named section, in file order, each once.
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Sets key in the first matching section: replaces the first matching line's
  // value (the key keeps its spelling), or adds the key after the section's last
  // key, or appends the section at the end of the text. Names with line breaks,
  // empty names, a key with '=' or starting with '[' or ';', a section with ']'
  // and values with line breaks are refused (kInvalid): they would change the
  // meaning of other lines.
  Change Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every line of key in the first matching section.
  Change DeleteKey(std::string_view section, std::string_view key);
  // Removes every section of that name with all its lines.
  Change DeleteSection(std::string_view section);

  std::string Text() const;

 private:
  enum class Kind : std::uint8_t { kOther, kSection, kKey };
  enum class End : std::uint8_t { kNone, kLf, kCrLf };

  struct Line {
    std::string text;
    End end = End::kNone;
    Kind kind = Kind::kOther;
    std::size_t nameBegin = 0, nameLength = 0;    // section or key name
    std::size_t valueBegin = 0, valueLength = 0;  // trimmed, unquoted value
    std::string_view Name() const { return std::string_view(text).substr(nameBegin, nameLength); }
    std::string_view Value() const { return std::string_view(text).substr(valueBegin, valueLength); }
  };

  struct CaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const;
  };
  struct CaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using NameIndex = std::unordered_map<std::string, std::size_t, CaseHash, CaseEqual>;

  struct Section {
    std::size_t header = 0;  // line of "[name]"
    std::size_t end = 0;     // one past its last line
    NameIndex keys;          // key -> line of its first occurrence
  };

  static void Classify(Line& line);
  void Reindex();
  const Section* FindSection(std::string_view name) const;
  void InsertLine(std::size_t at, std::string text);
  void EraseLines(const std::vector<std::size_t>& ascending);

  std::vector<Line> lines_;
  std::vector<Section> sections_;  // every header in file order
  NameIndex firstSection_;         // section name -> index into sections_
  End newline_ = End::kLf;         // for added lines: the file's first line end
};

}  // namespace plat
