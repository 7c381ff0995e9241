/*
 * Checks how one string-table text yields both the prompt and the name of a command, the first
 * newline being the border between them. The tests write to the global string table, so they use
 * ids from 59001 up and drop the resource text they load.
 */
#include "core/base/CommandText.h"

#include <gtest/gtest.h>

#include "platform/StringTable.h"

namespace {

TEST(CommandText, SplitsPromptAndName) {
  struct Case {
    std::uint32_t id;
    const char* text;  // nullptr: no text for the id
    const char* prompt;
    const char* name;
  };
  const Case cases[] = {
      {59001, "Sets the axis of the machine to zero\nSet Axis To Zero", "Sets the axis of the machine to zero",
       "Set Axis To Zero"},
      {59002, "Only a prompt", "Only a prompt", "Only a prompt"},
      {59003, "", "", ""},
      {59004, "Prompt\n", "Prompt", ""},
      {59005, "\nName only", "", "Name only"},
      {59006, "a\nb\nc", "a", "b\nc"},  // split at the first newline only
      {59007, nullptr, "Unknown", "Unknown"},
  };
  auto& table = plat::StringTable::global();
  for (const Case& c : cases) {
    // Skipping null leaves 59007 out of the table, so it reads as Unknown, while the empty text of
    // 59003 is stored and reads as empty.
    if (c.text) table.addDefault(c.id, c.text);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(LoadCommandPrompt(c.id), c.prompt) << c.id;
    EXPECT_EQ(LoadCommandName(c.id), c.name) << c.id;
  }
}

TEST(CommandText, UnknownComesFromTheStringTable) {
  auto& table = plat::StringTable::global();
  ASSERT_TRUE(table.loadResourceText("2154=Unbekannt\n"));
  EXPECT_EQ(LoadCommandName(59099), "Unbekannt");
  EXPECT_EQ(LoadCommandPrompt(59099), "Unbekannt");
  table.clearResources();
  EXPECT_EQ(LoadCommandName(59099), "Unknown");
}

}  // namespace
