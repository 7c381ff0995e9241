#pragma once
// The texts of the lathes' verification window and its set-up sheet, by number, in the program's string table
// (a resource pack may replace them). The numbers the mills' window shares keep the mills' texts.

#include <QString>
#include <cstdint>

void RegisterTurnVerifyStrings();
QString TurnVerifyStr(std::uint32_t id);
