/*
 * Splits INI text into lines, records in each line where its name and value lie, and indexes
 * sections and keys by line number. A lookup goes from the section name to its first section, from
 * there to the key's line, and returns a view into that line. Inserting or erasing lines shifts
 * the numbers the index holds, so those changes end by rebuilding it; replacing a value in place
 * does not need to. Text() joins the lines again, each with its own recorded line end.
 */
#include "platform/IniDocument.h"

#include <algorithm>

namespace plat {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ASCII only: the process locale must not decide whether two names match.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// All-blank input gives a view with a null data pointer, so a caller that works out an offset from
// data() must test for empty first.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Folds exactly as CaseEqual does: names that compare equal must hash equal, or the index would
// miss them.
std::size_t IniDocument::CaseHash::operator()(std::string_view s) const {
  std::size_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(Fold(c))) * 1099511628211ull;
  return h;
}

bool IniDocument::CaseEqual::operator()(std::string_view a, std::string_view b) const {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

IniDocument::IniDocument(std::string_view text) {
  bool sawEnd = false;
  while (!text.empty()) {
    Line line;
    const auto nl = text.find('\n');
    if (nl == std::string_view::npos) {
      line.text.assign(text);
      text = {};
    } else {
      // The CR is kept out of the text and noted in end: "a\r\nb" gives "a" with kCrLf and "b"
      // with kNone.
      const bool cr = nl > 0 && text[nl - 1] == '\r';
      line.text.assign(text.substr(0, cr ? nl - 1 : nl));
      line.end = cr ? End::kCrLf : End::kLf;
      text.remove_prefix(nl + 1);
      if (!sawEnd) newline_ = line.end;
      sawEnd = true;
    }
    Classify(line);
    lines_.push_back(std::move(line));
  }
  Reindex();
}

void IniDocument::Classify(Line& line) {
  line.kind = Kind::kOther;
  std::string_view s = line.text;
  std::size_t offset = 0;
  if (s.starts_with(kByteOrderMark)) offset = kByteOrderMark.size();
  const auto first = s.find_first_not_of(kBlanks, offset);
  if (first == std::string_view::npos || s[first] == ';') return;

  if (s[first] == '[') {
    // "[name]" with blanks allowed around the name; text after ']' is ignored,
    // and a header without ']' names the rest of the line.
    const auto close = s.find(']', first + 1);
    // "[ Main ] x" gives the name "Main" at offset 2, length 4.
    const std::string_view inner = s.substr(first + 1, close == std::string_view::npos ? std::string_view::npos : close - first - 1);
    const std::string_view name = Trim(inner);
    line.kind = Kind::kSection;
    line.nameBegin = name.empty() ? first + 1 : static_cast<std::size_t>(name.data() - s.data());
    line.nameLength = name.size();
    return;
  }

  // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c"; a line without '=' or
  // without a name stays kOther.
  const auto eq = s.find('=', first);
  if (eq == std::string_view::npos) return;
  const std::string_view name = Trim(s.substr(first, eq - first));
  if (name.empty()) return;
  std::string_view value = Trim(s.substr(eq + 1));
  // A lone quote is no pair, and text after the closing quote keeps both quotes in the value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  line.kind = Kind::kKey;
  line.nameBegin = static_cast<std::size_t>(name.data() - s.data());
  line.nameLength = name.size();
  // Offsets stay valid when the line's string moves, which a stored view might not. For Port =
  // "12" the value starts at 8 and has length 2.
  line.valueBegin = value.empty() ? eq + 1 : static_cast<std::size_t>(value.data() - s.data());
  line.valueLength = value.size();
}

// try_emplace leaves an existing entry alone, which is what makes the first match win. Section
// pointers from FindSection are dead after this call.
void IniDocument::Reindex() {
  sections_.clear();
  firstSection_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kSection) {
      // A section runs up to the next header, so comments just above that header belong to the
      // section before it.
      if (!sections_.empty()) sections_.back().end = i;
      Section section;
      section.header = i;
      section.end = lines_.size();
      sections_.push_back(std::move(section));
      firstSection_.try_emplace(std::string(line.Name()), sections_.size() - 1);
    } else if (line.kind == Kind::kKey && !sections_.empty()) {
      // Keys above the first header belong to no section and are never read.
      sections_.back().keys.try_emplace(std::string(line.Name()), i);
    }
  }
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  const auto it = firstSection_.find(Trim(name));
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const auto it = s->keys.find(Trim(key));
  if (it == s->keys.end()) return std::nullopt;
  return lines_[it->second].Value();
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const std::string_view name = lines_[sections_[i].header].Name();
    // Reindex entered every header, so find cannot miss here; a repeated name leads to an earlier
    // section and is skipped.
    if (firstSection_.find(name)->second == i) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const Section* s = FindSection(section);
  if (!s) return names;
  for (std::size_t i = s->header + 1; i < s->end; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kKey && s->keys.find(line.Name())->second == i) names.emplace_back(line.Name());
  }
  return names;
}

// Callers run Reindex after their last insertion, since the index still holds the old line
// numbers.
void IniDocument::InsertLine(std::size_t at, std::string text) {
  // Without a line end here, the new text would run on in the previous line.
  if (at > 0 && lines_[at - 1].end == End::kNone) lines_[at - 1].end = newline_;
  Line line;
  line.text = std::move(text);
  line.end = newline_;
  Classify(line);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniDocument::EraseLines(const std::vector<std::size_t>& ascending) {
  std::size_t next = 0, kept = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (next < ascending.size() && ascending[next] == i) {
      ++next;
      continue;
    }
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  lines_.resize(kept);
}

IniDocument::Change IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  // The tests for empty come first, so front() has a character to read. A key starting with the
  // byte order mark is refused because Classify skips the mark and would read the key back under
  // another name.
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || key.front() == '[' ||
      key.front() == ';' || key.starts_with(kByteOrderMark)) {
    return Change::kInvalid;
  }

  const Section* s = FindSection(section);
  if (!s) {
    InsertLine(lines_.size(), "[" + std::string(section) + "]");
    InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
    Reindex();
    return Change::kChanged;
  }

  const auto it = s->keys.find(key);
  if (it != s->keys.end()) {
    Line& line = lines_[it->second];
    // Everything up to the end of the name is kept, so indentation stays, but blanks before '='
    // go: "Port = 1" set to 2 becomes "Port=2". Setting it to 1 also counts as a change, since
    // whole line texts are compared.
    std::string text = line.text.substr(0, line.nameBegin + line.nameLength) + "=" + std::string(value);
    if (text == line.text) return Change::kUnchanged;
    line.text = std::move(text);
    Classify(line);
    // The line stays a key line of the same name: the index still holds.
    return Change::kChanged;
  }

  // With the header at 4, keys at 5 and 6 and a blank line at 7, the new key goes in at 7, ahead
  // of the blank. A section without keys gets it right below the header.
  std::size_t at = s->header + 1;
  for (std::size_t i = s->header + 1; i < s->end; ++i) {
    if (lines_[i].kind == Kind::kKey) at = i + 1;
  }
  InsertLine(at, std::string(key) + "=" + std::string(value));
  Reindex();
  return Change::kChanged;
}

IniDocument::Change IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  const Section* s = FindSection(section);
  if (!s) return Change::kUnchanged;
  key = Trim(key);
  // Duplicates go too, or removing the first would bring the next one to light.
  std::vector<std::size_t> doomed;
  for (std::size_t i = s->header + 1; i < s->end; ++i) {
    if (lines_[i].kind == Kind::kKey && CaseEqual{}(lines_[i].Name(), key)) doomed.push_back(i);
  }
  if (doomed.empty()) return Change::kUnchanged;
  EraseLines(doomed);
  Reindex();
  return Change::kChanged;
}

IniDocument::Change IniDocument::DeleteSection(std::string_view section) {
  section = Trim(section);
  std::vector<std::size_t> doomed;
  // Sections lie in file order and do not overlap, so the list comes out ascending, as EraseLines
  // needs.
  for (const Section& s : sections_) {
    if (!CaseEqual{}(lines_[s.header].Name(), section)) continue;
    for (std::size_t i = s.header; i < s.end; ++i) doomed.push_back(i);
  }
  if (doomed.empty()) return Change::kUnchanged;
  EraseLines(doomed);
  Reindex();
  return Change::kChanged;
}

std::string IniDocument::Text() const {
  std::size_t size = 0;
  // Two bytes is the longest line end, so this is an upper bound.
  for (const Line& line : lines_) size += line.text.size() + 2;
  std::string text;
  text.reserve(size);
  for (const Line& line : lines_) {
    text += line.text;
    if (line.end == End::kLf) text += '\n';
    if (line.end == End::kCrLf) text += "\r\n";
  }
  return text;
}

}  // namespace plat
