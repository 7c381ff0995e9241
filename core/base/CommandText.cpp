/*
 * Splits a command's string-table text at its first newline into prompt (before) and name (after);
 * an id without text gives a shared fallback text.
 */
#include "core/base/CommandText.h"

#include <optional>

#include "platform/StringTable.h"

namespace {

constexpr std::uint32_t kUnknownText = 2154;

// The command's text, or nothing when the table has none for the id.
std::optional<std::string> CommandText(std::uint32_t id) { return plat::StringTable::global().find(id); }

std::string UnknownText() { return plat::StringTable::global().text(kUnknownText, "Unknown"); }

}  // namespace

std::string LoadCommandPrompt(std::uint32_t id) {
  const auto text = CommandText(id);
  if (!text) return UnknownText();
  const auto newline = text->find('\n');
  return newline == std::string::npos ? *text : text->substr(0, newline);
}

std::string LoadCommandName(std::uint32_t id) {
  const auto text = CommandText(id);
  if (!text) return UnknownText();
  const auto newline = text->find('\n');
  // Without a newline the whole text is also the name; a text ending at its first newline gives an
  // empty name.
  return newline == std::string::npos ? *text : text->substr(newline + 1);
}
