/*
 * Adds the lathe window's texts to the program's global string table and reads texts from it by
 * number. Each lookup registers first and a once flag lets that happen a single time, so callers
 * need no start-up call and threads may race to the first lookup.
 */
#include "verify/turning/ui/TurnVerifyStrings.h"

#include <mutex>

#include "platform/StringTable.h"
#include "verify/ui/VerifyStrings.h"

void RegisterTurnVerifyStrings() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterVerifyStrings();
    plat::StringTable::global().addDefaults({
        {33512, "Verify NC\nVerify NC"},
        {33592, "Moves the view down\nPan Down"},
        {33593, "Centers the view on the stock\nCenter Stock"},
        {33594, "Moves the view up\nPan Up"},
        {33595, "Moves the view right\nPan Right"},
        {33596, "Moves the view left\nPan Left"},
        {33601, "Enlarges the Verify View\nZoom In"},
        {33603, "Shrinks the Verify View\nZoom Out"},
    });
  });
}

QString TurnVerifyStr(std::uint32_t id) {
  RegisterTurnVerifyStrings();
  return QString::fromStdString(plat::StringTable::global().text(id));
}
