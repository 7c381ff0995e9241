#pragma once
// The texts of the verification window and its set-up sheet, by number, in the
// program's string table (a resource pack may replace them).

#include <QString>
#include <cstdint>

void RegisterVerifyStrings();
QString VerifyStr(std::uint32_t id);
