#include "core/language/CodeTable.h"

#include "core/base/EngineErrors.h"
#include "core/base/NumberText.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

// Longest piece of a line the loader reads at once; a longer line continues
// as the next line.
constexpr std::size_t kLinePiece = 126;

class LineReader {
public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // The next line without its line end, or nothing at the end of the text.
  std::optional<std::string_view> Next()
  {
    if (pos_ >= text_.size()) return std::nullopt;
    std::size_t const limit = std::min(text_.size(), pos_ + kLinePiece);
    std::size_t end = pos_;
    while (end < limit && text_[end] != '\n') ++end;
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = (end < text_.size() && text_[end] == '\n') ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool BeginsWith(std::string_view line, char c) { return !line.empty() && line.front() == c; }

std::size_t SkipBlanks(std::string_view s, std::size_t i)
{
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// The macro text of a definition line: the first double-quoted text from
// `from` on. An empty pair of quotes is an empty macro text.
std::optional<std::string> QuotedText(std::string_view line, std::size_t from)
{
  std::size_t const open = line.find('"', from);
  if (open == std::string_view::npos) return std::nullopt;
  std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) close = line.size();
  return std::string(line.substr(open + 1, close - open - 1));
}

bool IsAxisType(int type)
{
  return type == kTypeEndPoint || type == kTypeCentre || type == kTypeEndPointIncremental;
}

int NonNegativeMod(std::int64_t key, int count)
{
  auto const m = static_cast<int>(key % count);
  return m < 0 ? m + count : m;
}

struct PendingLetter {
  LetterRecord record;
  std::vector<CodeEntry> defaults;
  std::vector<CodeEntry> others;
};

// Parses one entry line (it contains "("). Returns false for a line the
// loader refuses.
bool ParseEntryLine(std::string_view line, PendingLetter& letter)
{
  std::size_t const open = line.find('(');
  std::size_t i = SkipBlanks(line, open + 1);
  bool isDefault = false;
  std::int32_t key = 0;
  if (i < line.size() && line[i] == '*') {
    isDefault = true;
    key = kDefaultCodeKey;
    ++i;
  } else {
    double number = 0.0;
    i += ReadDecimal(line.substr(i), number);
    key = CodeKey(number);
  }

  std::size_t const quote = line.find('\'', open + 1);
  if (quote == std::string_view::npos) {
    // A plain value letter: flags after a second "(", and an optional macro.
    std::size_t const flagsOpen = line.find('(', open + 1);
    std::int64_t flags = 0;
    if (flagsOpen != std::string_view::npos) ReadInteger(line.substr(flagsOpen + 1), flags);
    letter.record.flags = static_cast<std::uint32_t>(flags) | kLetterDefault;
    auto macro = QuotedText(line, flagsOpen != std::string_view::npos ? flagsOpen + 1 : open + 1);
    if (macro) {
      letter.record.flags |= kCodeHasMacro;
      letter.record.macro = std::move(*macro);
    }
    return true;
  }

  CodeEntry entry;
  entry.key = key;
  std::size_t after = quote + 1;  // position after the type
  std::int64_t type = 0;
  if (after >= line.size()) return false;  // a quote with no type after it
  if (line[after] == '\'') {
    type = 0;  // two quotes with nothing between
  } else if (line[after] == '\\') {
    std::size_t const used = ReadInteger(line.substr(after + 1), type);
    if (used == 0) return false;
    after += 1 + used;
  } else {
    type = static_cast<unsigned char>(line[after]);
    ++after;
  }
  if (type < 0 || type > 255) return false;
  entry.type = static_cast<std::uint8_t>(type);

  // The value follows the closing quote.
  std::size_t const close = line.find('\'', after);
  std::size_t afterValue = after;
  if (close != std::string_view::npos) {
    std::int64_t value = 0;
    std::size_t const used = ReadInteger(line.substr(close + 1), value);
    if (value < INT32_MIN) value = INT32_MIN;
    if (value > INT32_MAX) value = INT32_MAX;
    entry.value = static_cast<std::int32_t>(value);
    afterValue = close + 1 + used;
  }
  // Coordinates index four-value arrays: the axis must be one of them.
  if (IsAxisType(entry.type) && (entry.value < 0 || entry.value > 3)) return false;

  std::size_t const flagsOpen = line.find('(', afterValue);
  std::int64_t flags = 0;
  if (flagsOpen != std::string_view::npos) ReadInteger(line.substr(flagsOpen + 1), flags);
  entry.flags = static_cast<std::uint32_t>(flags);
  auto macro = QuotedText(line, flagsOpen != std::string_view::npos ? flagsOpen + 1 : open + 1);
  if (macro) {
    entry.flags |= kCodeHasMacro;
    entry.macro = std::move(*macro);
  } else {
    entry.flags &= ~kCodeHasMacro;
  }

  auto& list = isDefault ? letter.defaults : letter.others;
  if (letter.defaults.size() + letter.others.size() >= kMaxEntriesPerLetter) return false;
  list.push_back(std::move(entry));
  if (isDefault) letter.record.flags |= kLetterDefault;
  return true;
}

// Places the entries in their hash slots: slot key mod count (slot 0 for a
// default entry), moving on while a slot is taken. Default entries go first.
void BuildHashTable(PendingLetter& letter)
{
  std::size_t const count = letter.defaults.size() + letter.others.size();
  letter.record.entryCount = static_cast<std::uint8_t>(count);
  letter.record.entries.clear();
  if (count == 0) return;
  std::vector<std::optional<CodeEntry>> slots(count);
  auto place = [&](CodeEntry&& e, bool isDefault) {
    int slot = isDefault ? 0 : NonNegativeMod(e.key, static_cast<int>(count));
    while (slots[slot]) slot = (slot + 1) % static_cast<int>(count);
    slots[slot] = std::move(e);
  };
  for (auto& e : letter.defaults) place(std::move(e), true);
  for (auto& e : letter.others) place(std::move(e), false);
  letter.record.entries.reserve(count);
  for (auto& s : slots) letter.record.entries.push_back(std::move(*s));
}

// The letter a letter line names: the character after its first single
// quote. Control characters and bytes of 127 and above cannot be looked up.
std::optional<int> LetterOf(std::string_view line)
{
  std::size_t const quote = line.find('\'');
  if (quote == std::string_view::npos || quote + 1 >= line.size()) return std::nullopt;
  int c = static_cast<unsigned char>(line[quote + 1]);
  if (c < 32 || c >= 127) return std::nullopt;
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  return c;
}

int Load(CodeTable& table, std::string_view text)
{
  LineReader reader(text);
  std::optional<std::string_view> line;
  // Lines before the first "{" are comments.
  do {
    line = reader.Next();
    if (!line) return ErrInvalidCodeFile;
  } while (!BeginsWith(*line, '{'));

  line = reader.Next();
  if (!line) return ErrInvalidCodeFile;
  std::size_t const q1 = line->find('"');
  std::size_t const q2 = q1 == std::string_view::npos ? q1 : line->find('"', q1 + 1);
  if (q2 == std::string_view::npos) return ErrInvalidCodeFile;
  table.terminators = std::string(line->substr(q1 + 1, q2 - q1 - 1));

  // The opening line of the first letter block.
  if (!reader.Next()) return 0;

  for (;;) {
    line = reader.Next();
    if (!line) return 0;  // an opening line right at the end: nothing more
    auto const letter = LetterOf(*line);
    if (!letter) return ErrInvalidCodeFile;

    PendingLetter pending;
    bool atEnd = false;
    for (;;) {
      line = reader.Next();
      if (!line) {
        atEnd = true;
        break;
      }
      if (BeginsWith(*line, '}') || line->find('(') == std::string_view::npos) break;
      if (!ParseEntryLine(*line, pending)) return ErrInvalidCodeFile;
    }
    BuildHashTable(pending);
    table.letters[*letter] = std::make_unique<LetterRecord>(std::move(pending.record));
    if (atEnd) return 0;

    line = reader.Next();
    if (!line || BeginsWith(*line, '}')) return 0;
  }
}

}  // namespace

int LoadCodeTableText(CodeTable& table, std::string_view text)
{
  for (auto& slot : table.letters) slot.reset();
  table.terminators.clear();
  int const result = Load(table, text);
  if (result != 0) {
    for (auto& slot : table.letters) slot.reset();
    table.terminators.clear();
  }
  return result;
}

int LoadCodeTable(CodeTable& table, const std::string& fileName)
{
  for (auto& slot : table.letters) slot.reset();
  table.terminators.clear();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return ErrOpenCodeFile;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return ErrOpenCodeFile;
  return LoadCodeTableText(table, text.str());
}

namespace {
std::mutex g_folderLock;
std::string g_codeFolder;
}  // namespace

void SetCodeTableFolder(const std::string& folder)
{
  std::lock_guard<std::mutex> guard(g_folderLock);
  g_codeFolder = folder;
}

std::unique_ptr<CodeTable> CreateCodeTable(const std::string& fileName, int* error)
{
  auto table = std::make_unique<CodeTable>();
  std::string path = fileName;
  {
    std::lock_guard<std::mutex> guard(g_folderLock);
    if (!g_codeFolder.empty() && !fileName.empty() && fileName.front() != '/') path = CodeTablePath(g_codeFolder, fileName);
  }
  int const result = LoadCodeTable(*table, path);
  if (error) *error = result;
  if (result != 0) return nullptr;
  return table;
}

void FreeCodeTable(std::unique_ptr<CodeTable> table) { table.reset(); }

std::string CodeTablePath(const std::string& dataFolder, std::string_view fileName)
{
  std::string path = dataFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += fileName;
  return path;
}

int LookupCode(const CodeTable& table, int letter, std::int32_t& key, std::uint32_t& flags,
               std::string_view& macro)
{
  flags = 0;
  macro = {};
  if (letter < 0 || letter >= static_cast<int>(table.letters.size()) || !table.letters[letter])
    return kCodeUnknownLetter;
  LetterRecord const& rec = *table.letters[letter];
  int const count = static_cast<int>(rec.entries.size());

  CodeEntry const* entry = nullptr;
  if ((rec.flags & kLetterDefault) && count == 0) {
    flags = rec.flags;
    if (rec.flags & kCodeHasMacro) macro = rec.macro;
    return letter;
  }
  if (count == 0) return kCodeUnknownCode;  // a letter block with no entries
  if ((rec.flags & kLetterDefault) && count == 1) {
    entry = &rec.entries[0];
  } else {
    int const start = NonNegativeMod(key, count);
    int slot = start;
    do {
      if (rec.entries[slot].key == key) {
        entry = &rec.entries[slot];
        break;
      }
      slot = (slot + 1) % count;
    } while (slot != start);
    if (!entry) {
      if (!(rec.flags & kLetterDefault)) return kCodeUnknownCode;
      entry = &rec.entries[0];
    }
  }

  int result;
  if (entry->type == 0) {
    result = entry->value & 0xFF;
  } else if (entry->type == 1) {
    key = 1;
    result = entry->value & 0xFF;
  } else {
    key = entry->value;
    result = entry->type;
  }
  flags = entry->flags;
  if (entry->flags & kCodeHasMacro) macro = entry->macro;
  return result;
}
